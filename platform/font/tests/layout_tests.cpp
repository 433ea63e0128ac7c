// DrawTextW's layout on made-up widths: every character 10 wide, "." 3 wide.
#include "font/font.h"
#include "font/text_layout.h"

#include <gtest/gtest.h>

namespace {

// Stands in for a real font: LayoutText calls it to measure, and it answers with one width per
// UTF-16 unit.
std::vector<int> Widths(std::u16string_view s) {
    std::vector<int> w;
    for (char16_t c : s)
        w.push_back(c == u'.' ? 3 : 10);
    return w;
}

// Keeps only the text of each line; widths and underlines are checked in the second test.
std::vector<std::u16string> Lines(std::u16string_view text, UINT format, int width) {
    std::vector<std::u16string> out;
    for (const LayoutLine& l : LayoutText(text, format, width, Widths))
        out.push_back(l.text);
    return out;
}

typedef std::vector<std::u16string> L;

} // namespace

TEST(TextLayout, LinesWrapsAndEllipses) {
    // Switches the ampersand handling off, so that only the last case, with format 0, shows it.
    const UINT P = DT_NOPREFIX;
    const struct {
        const char* name;
        const char16_t* text;
        UINT format;
        int width;
        L lines;
    } cases[] = {
        {"one line stays whole", u"abc def", P, 30, {u"abc def"}},
        {"breaks split lines", u"ab\r\ncd\ref\ngh", P, 100, {u"ab", u"cd", u"ef", u"gh"}},
        {"a single line drops them", u"ab\r\ncd", P | DT_SINGLELINE, 100, {u"abcd"}},
        {"an empty text is one empty line", u"", P, 100, {u""}},
        {"words wrap at blanks", u"aa bb cc", P | DT_WORDBREAK, 50, {u"aa bb", u"cc"}},
        {"a blank at the edge", u"aa bb cc", P | DT_WORDBREAK, 20, {u"aa", u"bb", u"cc"}},
        {"blanks at a break vanish", u"aa    bb", P | DT_WORDBREAK, 30, {u"aa", u"bb"}},
        {"a long word is broken",
         u"abcdefg hi",
         P | DT_WORDBREAK,
         30,
         {u"abc", u"def", u"g", u"hi"}},
        {"or cut with word ellipsis",
         u"abcdefg hi",
         P | DT_WORDBREAK | DT_WORD_ELLIPSIS,
         30,
         {u"ab...", u"hi"}},
        {"paragraphs wrap apart",
         u"aa bb\ncc dd",
         P | DT_WORDBREAK,
         30,
         {u"aa", u"bb", u"cc", u"dd"}},
        {"wordbreak is off on a single line",
         u"aa bb cc",
         P | DT_SINGLELINE | DT_WORDBREAK,
         30,
         {u"aa bb cc"}},
        {"end ellipsis cuts to fit",
         u"abcdefgh",
         P | DT_SINGLELINE | DT_END_ELLIPSIS,
         50,
         {u"abcd..."}},
        {"a fitting line keeps its end",
         u"abcde",
         P | DT_SINGLELINE | DT_END_ELLIPSIS,
         50,
         {u"abcde"}},
        {"no blank before the dots",
         u"abc defgh",
         P | DT_SINGLELINE | DT_END_ELLIPSIS,
         45,
         {u"abc..."}},
        {"word ellipsis on one line",
         u"abcdefgh",
         P | DT_SINGLELINE | DT_WORD_ELLIPSIS,
         50,
         {u"abcd..."}},
        {"nothing fits but the dots",
         u"abcdefgh",
         P | DT_SINGLELINE | DT_END_ELLIPSIS,
         5,
         {u"..."}},
        {"an ampersand stays with no prefix", u"a&b&&c", P, 100, {u"a&b&&c"}},
        {"prefixes go otherwise", u"a&b&&c", 0, 100, {u"ab&c"}},
    };
    // A line may fill the width exactly: "aa bb" is 50 wide and stays whole at 50. The dots take
    // 9, so cutting "abcdefgh" to 50 leaves 41, room for four letters; cutting the long word to 30
    // leaves 21, room for two. At width 5 even the dots are too wide, yet they are still given.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Lines(c.text, c.format, c.width), c.lines);
    }
}

TEST(TextLayout, WidthsAndTheUnderlinedCharacter) {
    // The whole text is 50 wide and the limit is 30, so it must break at the blank.
    auto lines = LayoutText(u"ab cd", DT_NOPREFIX | DT_WORDBREAK, 30, Widths);
    // Stops the test here if the count is wrong, since the lines are indexed below.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].width, 20); // the blank at the break does not count
    EXPECT_EQ(lines[1].width, 20);
    lines = LayoutText(u"abcdefgh", DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS, 50, Widths);
    // Four letters and three dots: 4 * 10 + 3 * 3 = 49.
    EXPECT_EQ(lines[0].width, 49);
    lines = LayoutText(u"&File", 0, 100, Widths);
    EXPECT_EQ(lines[0].text, u"File");
    // The index counts in the text after the ampersand is taken out, so F is at 0. With
    // DT_NOPREFIX nothing is underlined, which is -1.
    EXPECT_EQ(lines[0].underline, 0);
    EXPECT_EQ(LayoutText(u"&File", DT_NOPREFIX, 100, Widths)[0].underline, -1);
}
