// The phone's emergency numbers and CLSID texts.
#include "shell/shell.h"

#include "ipc/link.h"
#include "test_phone.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// The profile's [phone] section given an emergency_numbers line, the phone restarted.
bool UseNumbers(TestPhone& phone, const std::string& value) {
    std::string path = phone.folder + "/profile.ini";
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::string ini = text.str();
    // A profile without the section is left as it was and the call fails.
    size_t at = ini.find("[phone]\n");
    if (at == std::string::npos) return false;
    // "[phone]" and its line end are 8 characters, so the new line lands right below the heading.
    ini.insert(at + 8, "emergency_numbers = " + value + "\n");
    // The temporary stream is closed here, before the restart makes the phone read the profile.
    std::ofstream(path) << ini;
    return TestPhoneRestart(phone) && WaitFor([] { return LinkAvailable(); });
}

// Reads the list up to and including its closing double null, or a single null when it is empty.
// The buffer is filled with 'x' first, so characters the call did not write show up in the
// comparison. The count must not exceed 64; a failed call gives an empty string.
std::u16string List(UINT count, HRESULT* hr) {
    WCHAR buffer[64];
    for (WCHAR& c : buffer)
        c = u'x';
    *hr = SHGetEmergencyCallList(buffer, count);
    std::u16string out;
    for (UINT i = 0; i < count && *hr == S_OK; i++) {
        out += buffer[i];
        if (buffer[i] == 0 && i > 0 && buffer[i - 1] == 0) break;
        if (buffer[i] == 0 && i == 0) break;
    }
    return out;
}

// "112" and its null take 4 characters and the closing null a fifth: a count of 5 holds one entry,
// a count of 4 none. Lengths are given because the texts contain nulls, and "08" is a literal of
// its own because "\008" would swallow its zero.
TEST(EmergencyList, TheProfilesNumbersCutToWholeEntries) {
    struct Row {
        const char* value; // nullptr: the profile as it comes
        UINT count;
        HRESULT hr;
        std::u16string list;
    } rows[] = {
        {nullptr, 64, S_OK,
         std::u16string(u"112\0"
                        u"911\0\0",
                        9)},
        {nullptr, 5, S_OK, std::u16string(u"112\0\0", 5)},
        {nullptr, 4, S_OK, std::u16string(u"\0", 1)},
        {"999, 08", 64, S_OK,
         std::u16string(u"999\0"
                        u"08\0\0",
                        8)},
        {"none", 64, E_FAIL, u""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.value ? r.value : "default");
        // A new phone for each row, so a changed profile does not reach the next one.
        ScopedTestPhone p;
        ASSERT_TRUE(p.ok && WaitFor([] { return LinkAvailable(); }));
        if (r.value) {
            ASSERT_TRUE(UseNumbers(p.phone, r.value));
        }
        HRESULT hr = 0;
        std::u16string list = List(r.count, &hr);
        EXPECT_EQ(hr, r.hr);
        if (r.hr == S_OK) {
            EXPECT_EQ(list, r.list);
        }
    }
}

TEST(Clsid, TextsOfTheRightShapeOnly) {
    CLSID id{};
    ASSERT_EQ(CLSIDFromString(u"{A877D65B-239C-47a7-9304-0D347F580408}", &id), S_OK);
    EXPECT_EQ(id.Data1, 0xA877D65Bu);
    EXPECT_EQ(id.Data2, 0x239C);
    EXPECT_EQ(id.Data3, 0x47A7);
    EXPECT_EQ(id.Data4[0], 0x93);
    EXPECT_EQ(id.Data4[7], 0x08);
    // One fault each: empty, no braces, a digit short, an underscore for a dash, a letter that is
    // not hexadecimal.
    for (const char16_t* bad :
         {u"", u"A877D65B-239C-47a7-9304-0D347F580408", u"{A877D65B-239C-47a7-9304-0D347F58040}",
          u"{A877D65B_239C-47a7-9304-0D347F580408}", u"{G877D65B-239C-47a7-9304-0D347F580408}"})
        EXPECT_EQ(CLSIDFromString(bad, &id), E_INVALIDARG);
}

} // namespace
