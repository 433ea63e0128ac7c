/*
 * Checks the UTF-8 and UTF-16 conversions in both directions, on well-formed text and on broken
 * input. Bad input does not stop a conversion: U+FFFD takes its place and the text around it is
 * kept.
 */
#include "text/utf.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf, RoundTripIncludingSurrogatePairs) {
    const std::u16string wide = u"h\u00E9llo \u20AC \U0001D11E \U0010FFFF";
    const std::string utf8 = "h\xC3\xA9llo \xE2\x82\xAC \xF0\x9D\x84\x9E \xF4\x8F\xBF\xBF";
    EXPECT_EQ(Utf16ToUtf8(wide), utf8);
    EXPECT_EQ(Utf16ToUtf8(wide.c_str()), utf8);
    EXPECT_EQ(Utf8ToUtf16(utf8), wide);
    EXPECT_EQ(Utf16ToUtf8(nullptr), "");
    // The explicit length carries the zero through; a plain literal would end at it.
    EXPECT_EQ(Utf8ToUtf16(std::string_view("a\0b", 3)), std::u16string(u"a\0b", 3));
}

TEST(Utf, LoneSurrogatesBecomeReplacement) {
    const std::string fffd = "\xEF\xBF\xBD";
    EXPECT_EQ(Utf16ToUtf8(std::u16string(u"a\xD834")), "a" + fffd);
    // The literal is split because b is a hex digit and would be read as part of the escape.
    EXPECT_EQ(Utf16ToUtf8(std::u16string(u"\xDD1E"
                                         u"b")),
              fffd + "b");
    // The first high surrogate has no partner and is replaced, while the second still pairs with
    // the low one.
    EXPECT_EQ(Utf16ToUtf8(std::u16string(u"\xD834\xD834\xDD1E")), fffd + "\xF0\x9D\x84\x9E");
}

// A sequence cut short counts as one error, so E2 82 gives one R. In E0 80 AF the second byte
// cannot follow the first, so each of the three bytes is an error of its own.
TEST(Utf, InvalidUtf8Table) {
    const char16_t R = 0xFFFD;
    struct {
        std::string in;
        std::u16string want;
    } cases[] = {
        {"\x80", {R}}, // stray continuation byte
        {"\xFF"
         "a",
         {R, u'a'}},                        // byte that never starts a sequence
        {"\xC0\xAF", {R, R}},               // overlong '/'
        {"\xE0\x80\xAF", {R, R, R}},        // overlong three-byte form
        {"\xED\xA0\x80", {R, R, R}},        // encoded surrogate
        {"\xF4\x90\x80\x80", {R, R, R, R}}, // above U+10FFFF
        {"\xE2\x82", {R}},                  // cut off at the end
        {"\xE2\x82"
         "A",
         {R, u'A'}}, // cut off before ASCII
        {"\xF0\x9D\x84"
         "x\xC3\xA9",
         {R, u'x', u'\u00E9'}},
        {"\xC3\xA9\xC3", {u'\u00E9', R}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.in));
        EXPECT_EQ(Utf8ToUtf16(c.in), c.want);
    }
}

} // namespace
