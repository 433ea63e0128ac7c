/*
 * Checks the code page conversions through their public calls. The buffers are filled with '#'
 * first where a test must show which cells were left alone, and the last error is cleared before a
 * call whose error is read. Sizes are checked both as queries and as real conversions, at the
 * exact fit and below it.
 */
#include "text/codepage.h"

#include "base/errors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(CodePage, Utf8ToWideSizes) {
    // Seven bytes that become 1 + 1 + 2 = 4 units, 5 with the terminator. The first three bytes
    // are h and e-acute, so they give 2.
    const char* text = "h\xC3\xA9\xF0\x9D\x84\x9E"; // h, e-acute, a surrogate pair
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0), 5); // with terminator
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, 3, nullptr, 0), 2);

    WCHAR out[8];
    for (auto& c : out)
        c = u'#';
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, out, 5), 5);
    EXPECT_EQ(std::u16string(out), u"h\u00E9\U0001D11E");

    for (auto& c : out)
        c = u'#';
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, 3, out, 8), 2);
    EXPECT_EQ(out[2], u'#'); // an explicit length adds no terminator

    SetLastError(0);
    for (auto& c : out)
        c = u'#';
    // One unit short of the 5 needed.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, out, 4), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(out[0], u'#'); // nothing half-written
}

TEST(CodePage, AnsiAndOemAreWindows1252) {
    for (UINT cp : {CP_ACP, CP_OEMCP}) {
        WCHAR out[4];
        // The three bytes cover a table entry, a Latin-1 byte that maps to itself, and an
        // unassigned byte that maps to its C1 control.
        EXPECT_EQ(MultiByteToWideChar(cp, 0, "\x80\xE9\x81", 3, out, 4), 3);
        EXPECT_EQ(out[0], u'\u20AC');
        EXPECT_EQ(out[1], u'\u00E9');
        EXPECT_EQ(out[2], u'\u0081');
    }
    // Every byte survives the round trip.
    for (int b = 1; b < 256; ++b) {
        char in = char(b), back = 0;
        WCHAR w;
        ASSERT_EQ(MultiByteToWideChar(CP_OEMCP, 0, &in, 1, &w, 1), 1);
        ASSERT_EQ(WideCharToMultiByte(CP_OEMCP, 0, &w, 1, &back, 1, nullptr, nullptr), 1);
        EXPECT_EQ(back, in) << b;
    }
}

TEST(CodePage, WideToAnsiUsesTheDefaultCharacter) {
    char out[8];
    BOOL used = FALSE;
    // Three characters and the terminator make 4; the check mark has no byte and becomes '?'.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u20AC\u00E9\u2713", -1, out, 8, nullptr, &used), 4);
    EXPECT_STREQ(out, "\x80\xE9?");
    EXPECT_TRUE(used);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"a\u2713", -1, out, 8, "#", &used), 3);
    EXPECT_STREQ(out, "a#");
    // The flag is still TRUE from the call before, so this shows that it is reset and not just
    // left alone.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"ab", -1, out, 8, nullptr, &used), 3);
    EXPECT_FALSE(used);
}

TEST(CodePage, WideToUtf8) {
    const WCHAR* text = u"\u00E9\U0001D11E";
    // 2 bytes for e-acute, 4 for the pair and 1 for the terminator.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr), 7);
    char out[8];
    std::memset(out, '#', sizeof out);
    SetLastError(0);
    // Room for the e-acute and half the pair: nothing is written rather than a broken pair.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, 3, out, 4, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(out[0], '#');
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, 3, out, 6, nullptr, nullptr), 6);
    // The length is given because the output has no terminator here.
    EXPECT_EQ(std::string(out, 6), "\xC3\xA9\xF0\x9D\x84\x9E");
}

TEST(CodePage, BadArgumentsAreRefused) {
    WCHAR w[4];
    char n[4];
    // The calls run while the table is being built; the loop below just looks at their results.
    struct {
        int got;
    } cases[] = {
        {MultiByteToWideChar(932, 0, "a", -1, w, 4)},
        {MultiByteToWideChar(CP_UTF8, 0, nullptr, -1, w, 4)},
        {MultiByteToWideChar(CP_UTF8, 0, "a", 0, w, 4)},
        {MultiByteToWideChar(CP_UTF8, 0, "a", -2, w, 4)},
        {MultiByteToWideChar(CP_UTF8, 0, "a", -1, nullptr, 4)},
        {MultiByteToWideChar(CP_UTF8, 0, "a", -1, w, -1)},
        {WideCharToMultiByte(437, 0, u"a", -1, n, 4, nullptr, nullptr)},
        {WideCharToMultiByte(CP_ACP, 0, nullptr, -1, n, 4, nullptr, nullptr)},
    };
    for (auto& c : cases)
        EXPECT_EQ(c.got, 0);
    // The calls in the table have already set the error, so it is cleared to tie the check to the
    // next call.
    SetLastError(0);
    MultiByteToWideChar(CP_UTF8, 0, "a", 0, w, 4);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

} // namespace
