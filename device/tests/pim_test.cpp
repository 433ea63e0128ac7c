// The phone's contacts through devicectl and through the layer's Pocket Outlook calls.
#include "test_phone.h"

#include "com/com.h"
#include "com/stream.h"
#include "pim/pim.h"

#include <fstream>
#include <vector>
#include <gtest/gtest.h>

namespace {

typedef std::vector<uint8_t> Bytes;

// The store keeps a picture's bytes whatever they are.
Bytes SomePicture() {
    // The bytes are made up, not a real image. Seven is odd, so the low byte takes each of the 256
    // values before repeating: b[36] is 252, b[37] is 259 - 256 = 3. Zero bytes at 0 and 256 would
    // expose a store that treats the picture as text.
    Bytes b(3000);
    for (size_t i = 0; i < b.size(); i++)
        b[i] = (uint8_t)(i * 7);
    return b;
}

// Gives each test its own phone, COM set up and a count of the layer's live objects. A test must
// release the items, contacts and streams it gets, as TearDown compares that count with the one
// from SetUp.
class Contacts : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(TestPhoneStart(phone));
        ASSERT_EQ(CoInitializeEx(nullptr, 0), S_OK);
        // A baseline and not an assumed zero, so the check in TearDown measures what this test
        // left behind.
        live = PimLiveObjects();
    }
    void TearDown() override {
        // The application goes before the count is compared, since it may be one of the counted
        // objects. Logoff's result is ignored because a test may not have logged on or may have
        // killed its phone.
        if (app) {
            app->Logoff();
            EXPECT_EQ(app->Release(), 0u);
        }
        EXPECT_EQ(PimLiveObjects(), live);
        CoUninitialize();
        TestPhoneStop(phone);
    }

    // devicectl's output, or "" on failure.
    std::string Ctl(const std::vector<std::string>& args, int want = 0) {
        std::string out;
        EXPECT_EQ(TestPhoneCtl(phone, args, &out), want);
        return out;
    }
    std::string PictureFile(const Bytes& bytes) {
        std::string path = phone.folder + "/picture.png";
        // The temporary stream closes at the end of the statement, so the file is complete before
        // devicectl reads it. A second call overwrites the same path.
        std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), bytes.size());
        return path;
    }
    // The application is kept in the fixture, so TearDown logs it off and releases it; the caller
    // must not release the returned pointer.
    IPOutlookApp2* Logon() {
        EXPECT_EQ(CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IPOutlookApp2, (void**)&app),
                  S_OK);
        EXPECT_EQ(app->Logon(0), S_OK);
        return app;
    }
    // The oid of the contact found, 0 for none.
    CEOID Find(const char16_t* text, DWORD flags, CEPROPID* matched = nullptr) {
        IItem* item = nullptr;
        CEPROPID prop = 0;
        // Finding nothing still counts as S_OK; the null item tells the difference.
        EXPECT_EQ(FindMatchingContact(app, text, flags, &item, &prop), S_OK);
        // Copied before the null check, so the caller's value is replaced even when no contact
        // matched.
        if (matched) *matched = prop;
        if (!item) return 0;
        CEOID oid = 0;
        item->GetOid(&oid);
        item->Release();
        return oid;
    }

    TestPhone phone;
    IPOutlookApp2* app = nullptr;
    int live = 0;
};

} // namespace

TEST_F(Contacts, AddListDeleteWithDevicectl) {
    Bytes png = SomePicture();
    // The command prints the new contact's id, counted from 1. In the list the columns are split
    // by tabs, so Anna's missing address shows as two tabs in a row, and her picture only as its
    // size, 3000 bytes.
    EXPECT_EQ(Ctl({"contact", "add", "Anna Berg", "+49 171 1234567", PictureFile(png)}), "1\n");
    EXPECT_EQ(Ctl({"contact", "add", "Bo", "555-0100", "--email", "bo@example.com"}), "2\n");
    EXPECT_EQ(Ctl({"contact", "list"}),
              "1\tAnna Berg\t+49 171 1234567\t\t" + std::to_string(png.size()) +
                  " bytes\n2\tBo\t555-0100\tbo@example.com\tno picture\n");
    // A contact can be deleted by name, whatever the case, or by its id.
    EXPECT_EQ(Ctl({"contact", "delete", "anna berg"}), "1 deleted\n");
    EXPECT_EQ(Ctl({"contact", "delete", "2"}), "1 deleted\n");
    EXPECT_EQ(Ctl({"contact", "list"}), "");
    // Bad input: clear failures, nothing stored.
    Ctl({"contact", "delete", "nobody"}, 1);
    Ctl({"contact", "add", "Cy", "1", phone.folder + "/missing.png"}, 1);
    Ctl({"contact", "add", "Cy"}, 1);
    Ctl({"contact", "add", "", "123"}, 1);
    EXPECT_EQ(Ctl({"contact", "list"}), "");
}

TEST_F(Contacts, FindByNumberAddressAndName) {
    // The three contacts get the oids 1, 2 and 3 in this order, which the table below relies on.
    Ctl({"contact", "add", "Anna Berg", "+49 171 1234567"});
    Ctl({"contact", "add", "Bo", "555-0100", "--email", "Bo@Example.com"});
    Ctl({"contact", "add", "Short", "112"});
    Logon();
    // Numbers are compared by their digits: "(555) 0100" becomes 5550100 and equals Bo's. "0171
    // 1234567" and "+49 171 1234567" differ in front but share 1234567. "0112" has fewer than
    // seven digits, so it does not match "112". Names need the whole text, so "Anna" alone finds
    // nobody.
    const struct {
        const char16_t* text;
        DWORD flags;
        CEOID oid;
        CEPROPID matched;
    } cases[] = {
        {u"+491711234567", FMCF_FINDPHONE, 1, PIMPR_MOBILE_TELEPHONE_NUMBER},
        {u"0171 1234567", FMCF_FINDPHONE, 1, PIMPR_MOBILE_TELEPHONE_NUMBER}, // last 7 digits
        {u"(555) 0100", FMCF_FINDPHONE, 2, PIMPR_MOBILE_TELEPHONE_NUMBER},
        {u"5550101", FMCF_FINDPHONE, 0, 0},
        {u"112", FMCF_FINDPHONE, 3, PIMPR_MOBILE_TELEPHONE_NUMBER},
        {u"0112", FMCF_FINDPHONE, 0, 0}, // short numbers must be equal
        {u"", FMCF_FINDPHONE, 0, 0},
        {u"bo@example.COM", FMCF_FINDEMAIL, 2, PIMPR_EMAIL1_ADDRESS},
        {u"bo@example.com", FMCF_FINDPHONE, 0, 0},
        {u"ANNA BERG", FMCF_FINDFILEAS, 1, PIMPR_FILEAS},
        {u"Anna", FMCF_FINDFILEAS, 0, 0},
        {u"Bo", FMCF_FINDEMAIL | FMCF_FINDFILEAS, 2, PIMPR_FILEAS},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        // A value no case expects, so a Find that left it alone would fail the check.
        CEPROPID matched = 99;
        EXPECT_EQ(Find(c.text, c.flags, &matched), c.oid);
        EXPECT_EQ(matched, c.matched);
    }
}

TEST_F(Contacts, TheContactInterfaceGivesTheFileAsNameAsAnAutomationString) {
    Ctl({"contact", "add", "Ελένη Παπά", "5551234"});
    Logon();
    IItem* item = nullptr;
    CEPROPID prop = 0;
    ASSERT_EQ(FindMatchingContact(app, u"5551234", FMCF_FINDPHONE, &item, &prop), S_OK);
    ASSERT_NE(item, nullptr);
    IContact* contact = nullptr;
    ASSERT_EQ(item->QueryInterface(IID_IContact, (void**)&contact), S_OK);
    BSTR name = nullptr;
    ASSERT_EQ(contact->get_FileAs(&name), S_OK);
    EXPECT_EQ(std::u16string(name), u"Ελένη Παπά");
    // The length counts UTF-16 units, not bytes: five letters, a space and four letters make 10,
    // while the same name takes 19 bytes in UTF-8.
    EXPECT_EQ(SysStringLen(name), 10u);
    // The caller owns the string that get_FileAs hands out and must free it.
    SysFreeString(name);
    EXPECT_EQ(contact->get_FileAs(nullptr), E_POINTER);
    void* other = nullptr;
    EXPECT_EQ(contact->QueryInterface(IID_IAppointment, &other), E_NOINTERFACE);
    // QueryInterface added a reference of its own, so the contact and the item are both released.
    contact->Release();
    item->Release();
}

TEST_F(Contacts, PictureOpensAsAStream) {
    Bytes png = SomePicture();
    Ctl({"contact", "add", "Anna", "5551234", PictureFile(png)});
    Ctl({"contact", "add", "Bo", "5559876"});
    Logon();
    IItem* item = nullptr;
    CEPROPID matched = 0;
    ASSERT_EQ(FindMatchingContact(app, u"5551234", FMCF_FINDPHONE, &item, &matched), S_OK);
    ASSERT_NE(item, nullptr);
    IStream* stream = nullptr;
    EXPECT_EQ(item->OpenProperty(PIMPR_PICTURE, 0x40000000, &stream), E_INVALIDARG); // not writable
    ASSERT_EQ(item->OpenProperty(PIMPR_PICTURE, PIM_GENERIC_READ, &stream), S_OK);
    // Ten bytes more than the picture, so a stream that gave too much would be noticed. The short
    // read still returns S_OK, and n cuts the buffer to what arrived.
    Bytes read(png.size() + 10);
    ULONG n = 0;
    ASSERT_EQ(stream->Read(read.data(), (ULONG)read.size(), &n), S_OK);
    read.resize(n);
    EXPECT_EQ(read, png);
    EXPECT_EQ(stream->Release(), 0u);
    ASSERT_EQ(item->OpenProperty(PIMPR_FILEAS, PIM_GENERIC_READ, &stream), S_OK);
    char16_t name[8] = {};
    stream->Read(name, sizeof name, &n);
    // Text comes as UTF-16 without a terminator: four letters of two bytes are 8, though the
    // buffer has room for 16.
    EXPECT_EQ(n, 8u);
    EXPECT_EQ(std::u16string(name, 4), u"Anna");
    stream->Release();
    EXPECT_EQ(item->Release(), 0u);

    ASSERT_EQ(FindMatchingContact(app, u"5559876", FMCF_FINDPHONE, &item, &matched), S_OK);
    EXPECT_EQ(item->OpenProperty(PIMPR_PICTURE, PIM_GENERIC_READ, &stream), E_PIM_NOTFOUND);
    // The pointer still held the stream released above, so this shows that a failed open clears
    // it.
    EXPECT_EQ(stream, nullptr);
    item->Release();
}

TEST_F(Contacts, NeedsALogonAndAPhone) {
    // Created here and not through Logon(), because the first checks need an application that is
    // not logged on yet.
    ASSERT_EQ(CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp2,
                               (void**)&app),
              S_OK);
    // A non-null marker that must never be used as an object; it shows that the failing call sets
    // the item to null.
    IItem* item = (IItem*)1;
    EXPECT_EQ(FindMatchingContact(app, u"1", FMCF_FINDPHONE, &item, nullptr), E_PIM_NOTLOGGEDON);
    EXPECT_EQ(item, nullptr);
    EXPECT_EQ(app->Logoff(), E_PIM_NOTLOGGEDON);
    ASSERT_EQ(app->Logon(0), S_OK);
    EXPECT_EQ(FindMatchingContact(app, u"1", 0, &item, nullptr), E_INVALIDARG);
    EXPECT_EQ(FindMatchingContact(nullptr, u"1", FMCF_FINDPHONE, &item, nullptr), E_INVALIDARG);
    TestPhoneKill(phone);
    EXPECT_EQ(FindMatchingContact(app, u"1", FMCF_FINDPHONE, &item, nullptr), E_FAIL);
}

TEST_F(Contacts, StoreOutlivesTheDeviceAndADamagedOneIsSetAside) {
    Ctl({"contact", "add", "Anna", "5551234"});
    ASSERT_TRUE(TestPhoneRestart(phone));
    EXPECT_EQ(Ctl({"contact", "list"}), "1\tAnna\t5551234\t\tno picture\n");
    // The device is stopped before its store is overwritten, so it cannot write to the file at the
    // same time.
    TestPhoneKill(phone);
    {
        std::ofstream f(phone.folder + "/pim.db", std::ios::binary | std::ios::trunc);
        f << "this is no database at all, just some bytes that are long enough to look like one";
    }
    // These are SQLite's side files. Left in place, they could be applied to the replaced database
    // and blur what is tested.
    remove((phone.folder + "/pim.db-wal").c_str());
    remove((phone.folder + "/pim.db-shm").c_str());
    ASSERT_TRUE(TestPhoneRestart(phone));
    EXPECT_EQ(Ctl({"contact", "list"}), "");
    // The id starts at 1 again, so the new store took over nothing from the damaged one.
    EXPECT_EQ(Ctl({"contact", "add", "Bo", "1"}), "1\n");
    std::ifstream aside(phone.folder + "/pim.db.broken");
    EXPECT_TRUE(aside.good());
}
