// The message stores on a phone, read through the messaging layer as the service reads
// them: the stores table, a receive folder's contents sorted newest first, missing
// properties, marking read and showing a message, and the counts the phone keeps.
#include "messaging/mapi.h"
#include "messaging/messaging_ops.h"
#include "ipc/link.h"
#include "registry/registry.h"
#include "registry/state.h"
#include "test_phone.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Drives a test phone through control commands and checks what the messaging layer then reports.
// Every test starts with an open session; Open finds a store by name, Contents turns it into a
// table of its messages, and Count reads the counters the phone keeps in the registry. The tests
// own what these helpers return and must release it before TearDown, which expects no live objects
// or buffers. Row buffers are freed with FreeProws, and entry identifiers taken from a row point
// into that buffer, so they are used before it is freed.
struct Stores : ::testing::Test {
    ScopedTestPhone phone;
    IMAPISession* session = nullptr;
    // When the phone does not start, the assertion ends SetUp with session still null, which
    // TearDown allows for.
    void SetUp() override {
        ASSERT_TRUE(phone.ok);
        ASSERT_EQ(MAPILogonEx(0, nullptr, nullptr, 0, &session), S_OK);
    }
    // The session goes first, since it would be counted itself. After that anything still counted
    // was leaked by the test or by the layer, and the test fails.
    void TearDown() override {
        if (session) {
            session->Logoff(0, 0, 0);
            session->Release();
        }
        EXPECT_EQ(MapiLiveObjects(), 0);
        EXPECT_EQ(MapiLiveBuffers(), 0);
    }
    // A failing command is reported under its first word but does not stop the test. args must not
    // be empty, because args[0] is read for that message.
    std::string Ctl(const std::vector<std::string>& args) {
        std::string out;
        EXPECT_EQ(TestPhoneCtl(phone.phone, args, &out), 0) << args[0];
        return out;
    }
    // The first store of that name, or none.
    IMsgStore* Open(const std::u16string& name) {
        IMAPITable* table = nullptr;
        EXPECT_EQ(session->GetMsgStoresTable(0, &table), S_OK);
        IMsgStore* store = nullptr;
        for (;;) {
            LPSRowSet rows = nullptr;
            // Reads one row at a time with no columns set, so it depends on the order in which the
            // stores table gives its values: the name at index 0 and the entry identifier at index
            // 1.
            EXPECT_EQ(table->QueryRows(1, 0, &rows), S_OK);
            bool end = !rows || rows->cRows == 0;
            if (!end && rows->aRow[0].lpProps[0].ulPropTag == PR_DISPLAY_NAME &&
                name == rows->aRow[0].lpProps[0].Value.lpszW) {
                // Refers to bytes inside rows, so the store is opened before FreeProws below.
                const SBinary& id = rows->aRow[0].lpProps[1].Value.bin;
                EXPECT_EQ(
                    session->OpenMsgStore(0, id.cb, (const ENTRYID*)id.lpb, nullptr, 0, &store),
                    S_OK);
            }
            FreeProws(rows);
            // Stopping at the first match matters when two stores share a name. Without a match
            // the empty row set ends the loop and the result is null.
            if (end || store) break;
        }
        table->Release();
        return store;
    }
    IMAPITable* Contents(IMsgStore* store) {
        ULONG size = 0;
        LPENTRYID entry = nullptr;
        EXPECT_EQ(store->GetReceiveFolder(nullptr, MAPI_UNICODE, &size, &entry, nullptr), S_OK);
        IUnknown* folder = nullptr;
        ULONG type = 0;
        EXPECT_EQ(store->OpenEntry(size, entry, nullptr, 0, &type, &folder), S_OK);
        // The identifier was allocated for the caller and is no longer needed once the folder is
        // open.
        MAPIFreeBuffer(entry);
        EXPECT_EQ(type, (ULONG)MAPI_FOLDER);
        IMAPITable* table = nullptr;
        EXPECT_EQ(static_cast<IMAPIFolder*>(folder)->GetContentsTable(MAPI_UNICODE, &table), S_OK);
        // The table is used after the folder is released, so it must not depend on the caller's
        // reference to the folder.
        folder->Release();
        return table;
    }
    DWORD Count(LPCWSTR key) {
        // Starts at a value no test expects, so a read that leaves n untouched cannot pass for a
        // count of 0.
        DWORD n = 0xFFFF;
        RegistryGetDWORD(HKEY_CURRENT_USER, key, u"Count", &n);
        return n;
    }
};

// Follows two SMS from arrival to read. The clock is advanced between them so that their delivery
// times differ and the sort has one right answer. The unread count goes from 2 to 1 to 0, and the
// notification key must exist at the start and be gone at the end.
TEST_F(Stores, NewestFirstWithTheContactsNameAndTheCounts) {
    ASSERT_EQ(TestPhoneCtl(phone.phone, {"contact", "add", "Test Contact", "+15551234"}), 0);
    // The first line of this output is passed to the read command further down to name this
    // message.
    std::string first = Ctl({"sms", "+15551234", "Lunch at noon?"});
    ASSERT_EQ(TestPhoneCtl(phone.phone, {"clock", "advance", "1000"}), 0);
    Ctl({"sms", "5550000", "Second"});
    EXPECT_EQ(Count(u"System\\State\\Messages\\SMS\\Unread"), 2u);
    HKEY notification = 0;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                            u"System\\State\\Shell\\Notifications\\"
                            u"{A877D65B-239C-47a7-9304-0D347F580408}\\1",
                            0, 0, &notification),
              ERROR_SUCCESS);
    RegCloseKey(notification);

    IMsgStore* store = Open(u"SMS");
    ASSERT_NE(store, nullptr);
    IMAPITable* table = Contents(store);
    // One descending key. The delivery time is not among the columns set below, so sorting must
    // work on whole rows and not on the columns shown.
    SSortOrderSet order{1, 0, 0, {{PR_MESSAGE_DELIVERY_TIME, TABLE_SORT_DESCEND}}};
    ASSERT_EQ(table->SortTable(&order, 0), S_OK);
    // The last tag belongs to no property the message has, to see how a missing column is
    // reported.
    SizedSPropTagArray<4> columns{4, {PR_SENDER_NAME, PR_SUBJECT, PR_MESSAGE_FLAGS, 0x12340003}};
    ASSERT_EQ(table->SetColumns(columns.get(), 0), S_OK);
    LPSRowSet rows = nullptr;
    // Asks for more rows than there are: 5 wanted, 2 given, still S_OK.
    ASSERT_EQ(table->QueryRows(5, 0, &rows), S_OK);
    ASSERT_EQ(rows->cRows, 2u);
    EXPECT_EQ(std::u16string(rows->aRow[0].lpProps[1].Value.lpszW), u"Second");
    EXPECT_EQ(std::u16string(rows->aRow[0].lpProps[0].Value.lpszW), u"5550000")
        << "no contact: the number";
    EXPECT_EQ(std::u16string(rows->aRow[1].lpProps[0].Value.lpszW), u"Test Contact");
    EXPECT_EQ(rows->aRow[1].lpProps[2].Value.ul, 0u);
    EXPECT_EQ(rows->aRow[1].lpProps[3].ulPropTag, PROP_TAG(PT_ERROR, 0x1234))
        << "a column the message lacks";
    FreeProws(rows);
    ASSERT_EQ(table->QueryRows(1, 0, &rows), S_OK);
    EXPECT_EQ(rows->cRows, 0u) << "no rows at the end";
    FreeProws(rows);
    table->Release();

    // Read elsewhere, then shown in the mail program: the counts follow.
    Ctl({"message", "read", first.substr(0, first.find('\n'))});
    EXPECT_EQ(Count(u"System\\State\\Messages\\SMS\\Unread"), 1u);
    // A new table is needed because the released one was a snapshot from before the message was
    // marked read.
    table = Contents(store);
    SizedSPropTagArray<2> ids{2, {PR_ENTRYID, PR_MESSAGE_FLAGS}};
    ASSERT_EQ(table->SetColumns(ids.get(), 0), S_OK);
    ASSERT_EQ(table->SortTable(&order, 0), S_OK);
    ASSERT_EQ(table->QueryRows(1, 0, &rows), S_OK);
    const SBinary& id = rows->aRow[0].lpProps[0].Value.bin;
    // Row 0 is the newest message, the one still unread, so showing it takes the count from 1 to
    // 0. The identifier points into rows, which is freed only afterwards.
    EXPECT_EQ(MailDisplayMessage((const ENTRYID*)id.lpb, id.cb), S_OK);
    FreeProws(rows);
    table->Release();
    store->Release();
    EXPECT_EQ(Count(u"System\\State\\Messages\\SMS\\Unread"), 0u);
    EXPECT_NE(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                            u"System\\State\\Shell\\Notifications\\"
                            u"{A877D65B-239C-47a7-9304-0D347F580408}\\1",
                            0, 0, &notification),
              ERROR_SUCCESS)
        << "no unread SMS: no notification";
    EXPECT_NE(Ctl({"message", "list"}).find("shown"), std::string::npos);
}

// Checks e-mail accounts that share a name and marking a message read through its own object. The
// sender text is split: what stands before the angle brackets becomes the name, what stands inside
// them the address.
TEST_F(Stores, MarkingThroughTheMessageAndAccounts) {
    Ctl({"email", "Work", "Ann Lee <ann@example.com>", "Status report"});
    Ctl({"message", "account", "add", "Work"});
    Ctl({"email", "Work", "bob@example.com", "Second account"});
    // The total spans the e-mail accounts, so both unread messages count.
    EXPECT_EQ(Count(u"System\\State\\Messages\\TotalEmail\\Unread"), 2u);
    WCHAR last[32] = {};
    ASSERT_EQ(RegistryGetString(HKEY_CURRENT_USER, u"System\\State\\Messages",
                                u"Last Received Account", last, 32),
              S_OK);
    EXPECT_EQ(std::u16string(last), u"Work");
    std::string accounts = Ctl({"message", "accounts"});
    // Counts lines, so two accounts with the same name must be listed separately.
    EXPECT_EQ(std::count(accounts.begin(), accounts.end(), '\n'), 4) << accounts;

    IMsgStore* store = Open(u"Work"); // the first of the two
    ASSERT_NE(store, nullptr);
    IMAPITable* table = Contents(store);
    SizedSPropTagArray<3> columns{3, {PR_ENTRYID, PR_SENDER_NAME, PR_SENDER_EMAIL_ADDRESS}};
    ASSERT_EQ(table->SetColumns(columns.get(), 0), S_OK);
    LPSRowSet rows = nullptr;
    ASSERT_EQ(table->QueryRows(1, 0, &rows), S_OK);
    ASSERT_EQ(rows->cRows, 1u);
    EXPECT_EQ(std::u16string(rows->aRow[0].lpProps[1].Value.lpszW), u"Ann Lee");
    EXPECT_EQ(std::u16string(rows->aRow[0].lpProps[2].Value.lpszW), u"ann@example.com");
    const SBinary& id = rows->aRow[0].lpProps[0].Value.bin;
    IUnknown* message = nullptr;
    ULONG type = 0;
    ASSERT_EQ(store->OpenEntry(id.cb, (const ENTRYID*)id.lpb, nullptr, 0, &type, &message), S_OK);
    EXPECT_EQ(type, (ULONG)MAPI_MESSAGE);
    // Sets the flags property to read on the opened message; the total of unread e-mail must then
    // drop from 2 to 1.
    SPropValue read{};
    read.ulPropTag = PR_MESSAGE_FLAGS;
    read.Value.ul = MSGFLAG_READ;
    EXPECT_EQ(static_cast<IMessage*>(message)->SetProps(1, &read, nullptr), S_OK);
    message->Release();
    FreeProws(rows);
    table->Release();
    store->Release();
    EXPECT_EQ(Count(u"System\\State\\Messages\\TotalEmail\\Unread"), 1u);
}

// The fixture has already logged on, so the forced failure is tried on a second session. It must
// leave the pointer null, and logging on must work again once the switch is off.
TEST_F(Stores, LogonCanBeMadeToFail) {
    Ctl({"message", "fail", "logon", "on"});
    IMAPISession* second = nullptr;
    EXPECT_EQ(MAPILogonEx(0, nullptr, nullptr, 0, &second), MAPI_E_LOGON_FAILED);
    EXPECT_EQ(second, nullptr);
    Ctl({"message", "fail", "logon", "off"});
    ASSERT_EQ(MAPILogonEx(0, nullptr, nullptr, 0, &second), S_OK);
    second->Release();
    // Bad entry identifiers are refused, never read past.
    BYTE junk[3] = {1, 2, 3};
    EXPECT_EQ(MailDisplayMessage((const ENTRYID*)junk, 3), MAPI_E_INVALID_ENTRYID);
    IMsgStore* store = nullptr;
    EXPECT_EQ(session->OpenMsgStore(0, 3, (const ENTRYID*)junk, nullptr, 0, &store),
              MAPI_E_INVALID_ENTRYID);
}

} // namespace
