/*
 * Tests the phone's file search at two levels: the wildcard matcher by itself, then FindFirstFileW
 * and FindNextFileW over files put into a PhoneFolder. Names runs a whole search from first entry
 * to close and gives back the names, so most checks compare plain lists. The searches depend on
 * the folder made at the top of each test, which has to live until the last search is done.
 */
#include "file/files.h"
#include "file/find.h"
#include "phone_folder.h"
#include "text/utf.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Every name a search yields, in order; empty with the error in *error on failure.
std::vector<std::u16string> Names(LPCWSTR pattern, DWORD* error = nullptr) {
    std::vector<std::u16string> names;
    WIN32_FIND_DATAW d;
    HANDLE h = FindFirstFileW(pattern, &d);
    // The error is read before another call can replace it.
    if (error) *error = h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    if (h == INVALID_HANDLE_VALUE) return names;
    // FindFirstFileW has already filled d with the first entry, so the name is taken before the
    // search is asked to go on.
    do
        names.push_back(d.cFileName);
    while (FindNextFileW(h, &d));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(h));
    // A second close has to fail, which shows that the first one really ended the handle.
    EXPECT_FALSE(FindClose(h));
    return names;
}

TEST(Find, WildcardsMatchWithoutRegardToCase) {
    struct Case {
        const char16_t* pattern;
        const char16_t* name;
        bool match;
    } cases[] = {
        {u"*", u"anything.txt", true},
        {u"*.*", u"noextension", true},
        {u"*.*", u"a.b.c", true},
        {u"*.png", u"KNOB.PNG", true},
        {u"*.png", u"knob.png.bak", false},
        {u"*.exe", u"x.exec", false},
        {u"k?ob.png", u"Knob.png", true},
        {u"k?ob.png", u"kob.png", false},
        {u"lumo*.*", u"lumo1", true},
        {u"lumo*.*", u"lum", false},
        {u"a*b*c", u"aXXbYYc", true},
        {u"a*b*c", u"aXXbYY", false},
        {u"*?*?*?*?*?*?*?*?*?*?*x", u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
    };
    // In the last case the name has no x at all, so a matcher that tries each way of sharing out
    // the a's among the stars would run for a very long time before saying no.
    for (auto& c : cases)
        EXPECT_EQ(PhoneWildcardMatch(c.pattern, c.name), c.match)
            << Utf16ToUtf8(c.pattern) << " / " << Utf16ToUtf8(c.name);
}

TEST(Find, ListsSortedWithoutDotsAndFindsAFolderItself) {
    PhoneFolder f;
    f.Put("gfx/b.png", "bb");
    f.Put("gfx/A.png");
    f.Put("gfx/c.PNG");
    f.Put("gfx/a.txt");
    f.Put("gfx/Sub/inner.png");
    using V = std::vector<std::u16string>;
    // The order ignores case: A.png comes before a.txt because p sorts before t, and Sub comes
    // last, where byte order would put it ahead of a.txt.
    EXPECT_EQ(Names(u"\\GFX\\*"), (V{u"A.png", u"a.txt", u"b.png", u"c.PNG", u"Sub"}));
    EXPECT_EQ(Names(u"\\gfx\\*.*"), (V{u"A.png", u"a.txt", u"b.png", u"c.PNG", u"Sub"}));
    EXPECT_EQ(Names(u"/gfx/*.png"), (V{u"A.png", u"b.png", u"c.PNG"}));
    // Without a wildcard the pattern names one entry, which comes back in its stored spelling; the
    // folder's contents are not listed.
    EXPECT_EQ(Names(u"\\gfx\\sub"), (V{u"Sub"}));
    EXPECT_EQ(Names(u"\\gfx\\B.PNG"), (V{u"b.png"}));

    struct Fails {
        const char16_t* pattern;
        DWORD error;
    } fails[] = {
        {u"\\", ERROR_FILE_NOT_FOUND},           {u"\\gfx\\", ERROR_FILE_NOT_FOUND},
        {u"\\gfx\\*.zzz", ERROR_FILE_NOT_FOUND}, {u"\\gfx\\none.png", ERROR_FILE_NOT_FOUND},
        {u"\\missing\\*", ERROR_PATH_NOT_FOUND}, {u"\\..\\*", ERROR_PATH_NOT_FOUND},
    };
    // A folder that exists but holds no match gives "file not found"; a folder that cannot be
    // reached gives "path not found".
    for (auto& c : fails) {
        DWORD error = 0;
        EXPECT_TRUE(Names(c.pattern, &error).empty());
        EXPECT_EQ(error, c.error) << Utf16ToUtf8(c.pattern);
    }
}

TEST(Find, EntriesCarryAttributesAndSizes) {
    PhoneFolder f;
    f.Put("gfx/wallpaper.jpg", "12345");
    f.Put("gfx/clock/0.png");
    ASSERT_TRUE(SetFileAttributesW(u"\\gfx\\clock", FILE_ATTRIBUTE_HIDDEN));
    WIN32_FIND_DATAW d;
    HANDLE h = FindFirstFileW(u"\\gfx\\*", &d);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // clock sorts before wallpaper.jpg, so the folder is the first entry.
    EXPECT_EQ(std::u16string(d.cFileName), u"clock");
    EXPECT_EQ(d.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN);
    ASSERT_TRUE(FindNextFileW(h, &d));
    EXPECT_EQ(std::u16string(d.cFileName), u"wallpaper.jpg");
    EXPECT_EQ(d.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(d.nFileSizeLow, 5u);
    EXPECT_EQ(d.nFileSizeHigh, 0u);
    FindClose(h);
}

} // namespace
