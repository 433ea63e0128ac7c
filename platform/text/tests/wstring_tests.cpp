/*
 * Checks the wide string and character functions, from copying, comparing and searching to case
 * mapping and character classes. Several tests work on one buffer step by step, so a check depends
 * on what the calls above it left there. Case mapping is tested both through the string functions
 * and over the whole 16-bit range, because the case-insensitive compares need the two directions
 * to agree.
 */
#include "text/wcase.h"
#include "text/wstring.h"

#include "text/utf.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The compare functions promise a sign and not a particular value, so results are reduced to -1, 0
// or 1 first.
int Sign(int v) {
    return (v > 0) - (v < 0);
}

TEST(WString, CopyAndConcatenate) {
    WCHAR buf[16];
    EXPECT_EQ(wcscpy(buf, u"clock"), buf);
    EXPECT_EQ(std::u16string(buf), u"clock");
    EXPECT_EQ(wcslen(buf), 5u);
    wcscat(buf, u"H\\");
    EXPECT_EQ(std::u16string(buf), u"clockH\\");
    // The text has 7 characters, but the search for its end stops at 3.
    EXPECT_EQ(wcsnlen(buf, 3), 3u);

    // wcsncat appends at most count characters and always terminates.
    wcsncat(buf, u"abcdef", 2);
    EXPECT_EQ(std::u16string(buf), u"clockH\\ab");

    // wcsncpy pads with zeros, and leaves the text unterminated when it is count long.
    WCHAR pad[6] = {u'x', u'x', u'x', u'x', u'x', u'x'};
    // Two characters and three zeros fill cells 0 to 4; cell 5 is past the count and keeps its x.
    wcsncpy(pad, u"ab", 5);
    EXPECT_EQ(pad[1], u'b');
    EXPECT_EQ(pad[2], 0);
    EXPECT_EQ(pad[4], 0);
    EXPECT_EQ(pad[5], u'x');
    // Exactly 3 characters are written and no zero, so the text ends at cell 3 just because the
    // earlier call padded it.
    wcsncpy(pad, u"abcdefg", 3);
    EXPECT_EQ(pad[2], u'c');
    EXPECT_EQ(pad[3], 0); // untouched from before
}

struct CompareCase {
    const WCHAR* a;
    const WCHAR* b;
    size_t count; // 0: whole-string compare
    int exact;    // sign of wcscmp / wcsncmp
    int folded;   // sign of _wcsicmp / _wcsnicmp
};

// The sign depends on the direction of folding: '_' is 0x5F, above 'A' at 0x41 but below 'a' at
// 0x61. In the row with count 7 the X is the eighth character and takes no part, so the folded
// compare is equal.
TEST(WString, CompareTable) {
    const CompareCase cases[] = {
        {u"abc", u"abc", 0, 0, 0},
        {u"abc", u"abd", 0, -1, -1},
        {u"abc", u"ab", 0, 1, 1},
        {u"HELLO", u"hello", 0, -1, 0},
        {u"\u00C4rger", u"\u00E4RGER", 0, -1, 0}, // Latin-1 letters fold
        {u"\u00FF", u"\u0178", 0, -1, 0},         // y with diaeresis, lower in Latin-1
        {u"\u041F\u0420\u0418", u"\u043F\u0440\u0438", 0, -1, 0}, // Cyrillic
        {u"Stra\u00DFe", u"STRASSE", 0, 1, 1},                    // no multi-letter folding
        {u"_", u"A", 0, 1, -1}, // folded to lower: '_' sorts before 'a'
        {u"h':'MM", u"h':'mm", 0, -1, 0},
        {u"clockh\\", u"clockH\\X", 7, 1, 0},
        {u"ABC", u"abd", 2, -1, 0},
        {u"abc", u"xyz", 0, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(std::u16string(c.a) + u" / " + c.b));
        if (c.count == 0) {
            EXPECT_EQ(Sign(wcscmp(c.a, c.b)), c.exact);
            EXPECT_EQ(Sign(_wcsicmp(c.a, c.b)), c.folded);
            // Swapping the arguments must turn the sign round, or sorting by this compare would be
            // unreliable.
            EXPECT_EQ(Sign(_wcsicmp(c.b, c.a)), -c.folded);
        } else {
            EXPECT_EQ(Sign(wcsncmp(c.a, c.b, c.count)), c.exact);
            EXPECT_EQ(Sign(_wcsnicmp(c.a, c.b, c.count)), c.folded);
        }
    }
    EXPECT_EQ(wcsncmp(u"abc", u"xyz", 0), 0);
    EXPECT_EQ(_wcsnicmp(u"abc", u"abcdef", 3), 0);
    EXPECT_LT(_wcsnicmp(u"abc", u"abcdef", 4), 0); // the terminator takes part
}

TEST(WString, Search) {
    const WCHAR* s = u"\\Program Files\\Veyra\\gfx";
    EXPECT_EQ(wcschr(s, u'\\'), s);
    // \Program Files is 14 characters and \Veyra 6, which puts the last backslash at 20.
    EXPECT_EQ(wcsrchr(s, u'\\'), s + 20);
    EXPECT_EQ(wcschr(s, u'#'), nullptr);
    EXPECT_EQ(wcschr(s, 0), s + wcslen(s)); // finds the terminator
    EXPECT_EQ(wcsstr(s, u"Veyra"), s + 15);
    EXPECT_EQ(wcsstr(s, u""), s);
    EXPECT_EQ(wcsstr(s, u"gfxx"), nullptr);
    const WCHAR* overlap = u"aaab";
    // The match begun at 0 fails on its third character, so the search must go on from 1 and not
    // from where it failed.
    EXPECT_EQ(wcsstr(overlap, u"aab"), overlap + 1);

    // An array and not a pointer to a literal, because the text is written to below.
    WCHAR m[] = u"x.y.z";
    WCHAR* dot = wcsrchr(m, u'.');
    *dot = 0; // the mutable overload hands back a writable pointer
    EXPECT_EQ(std::u16string(m), u"x.y");
}

TEST(WString, CaseConversionInPlace) {
    // The multiplication and division signs lie among the Latin-1 letters but have no case. Sharp
    // s has no single upper-case character and stays, and y with diaeresis moves out of Latin-1 to
    // U+0178.
    WCHAR s[] = u"Veyra \u00C0\u00C9\u00CE\u00D5\u00DC \u00D7\u00F7 \u00DF\u00FF 42";
    EXPECT_EQ(_wcslwr(s), s);
    EXPECT_EQ(std::u16string(s),
              u"veyra \u00E0\u00E9\u00EE\u00F5\u00FC \u00D7\u00F7 \u00DF\u00FF 42");
    _wcsupr(s);
    EXPECT_EQ(std::u16string(s),
              u"VEYRA \u00C0\u00C9\u00CE\u00D5\u00DC \u00D7\u00F7 \u00DF\u0178 42");
}

// Every lower-case mapping must come back under upper-case mapping, and the reverse,
// or case-insensitive compares would disagree with themselves.
TEST(WCase, MappingsAreConsistent) {
    int lowered = 0;
    // The counter is wider than a WCHAR, which would wrap from 0xFFFF to 0 and keep the loop from
    // ending.
    for (unsigned u = 0; u <= 0xFFFF; ++u) {
        WCHAR c = WCHAR(u);
        // These share a partner with another letter, so they cannot come back: final sigma goes up
        // to U+03A3, which goes down to the ordinary sigma.
        if (c == 0x130 || c == 0x131 || c == 0x3C2) continue; // dotted/dotless i, final sigma
        WCHAR l = towlower(c), up = towupper(c);
        if (l != c) {
            ++lowered;
            EXPECT_EQ(towupper(l), c) << std::hex << u;
        }
        if (up != c) {
            EXPECT_EQ(towlower(up), c) << std::hex << u;
        }
    }
    // Tables that map nothing would pass the loop, so a minimum number of pairs is required.
    EXPECT_GE(lowered, 190); // ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic
    EXPECT_EQ(towlower(u'\u0130'), u'i');
    EXPECT_EQ(towupper(u'\u03C2'), u'\u03A3');
}

TEST(WCase, Classes) {
    for (WCHAR c : {u' ', u'\t', u'\n', u'\r', u'\v', u'\f', u'\u00A0', u'\u3000'})
        EXPECT_TRUE(iswspace(c)) << int(c);
    for (WCHAR c : {u'a', u'0', u'_', u'\0'})
        EXPECT_FALSE(iswspace(c)) << int(c);
    EXPECT_TRUE(iswdigit(u'0') && iswdigit(u'9'));
    // The slash and the colon are the neighbours of 0 and 9 and catch a range that is off by one.
    // Superscript two looks like a digit but does not count as one.
    EXPECT_FALSE(iswdigit(u'a') || iswdigit(u'\u00B2') || iswdigit(u'/') || iswdigit(u':'));
    EXPECT_TRUE(iswalpha(u'z') && iswalpha(u'\u00E9') && iswalpha(u'\u0416'));
    EXPECT_FALSE(iswalpha(u'1') || iswalpha(u'\u00D7') || iswalpha(u'@'));

    EXPECT_TRUE(iswctype(u' ', _SPACE | _BLANK));
    EXPECT_TRUE(iswctype(u'5', _DIGIT));
    EXPECT_TRUE(iswctype(u'F', _HEX));
    EXPECT_FALSE(iswctype(u'g', _HEX));
    EXPECT_TRUE(iswctype(u'Q', _ALPHA));
    EXPECT_FALSE(iswctype(u'q', _UPPER));
    EXPECT_TRUE(iswctype(u',', _PUNCT));
    EXPECT_TRUE(iswctype(u'\x1B', _CONTROL));
}

TEST(WString, BoundedCopy) {
    WCHAR buf[6];
    EXPECT_EQ(StringCchCopyW(buf, 6, u"abcde"), S_OK);
    EXPECT_EQ(std::u16string(buf), u"abcde");
    // A text that is too long reports an error, yet the part that fits is kept and terminated: 5
    // characters and a zero in 6 cells.
    EXPECT_EQ(StringCchCopyW(buf, 6, u"abcdefgh"), STRSAFE_E_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::u16string(buf), u"abcde");
    EXPECT_EQ(StringCchCopyW(buf, 6, u"ab"), S_OK);
    EXPECT_EQ(StringCchCatW(buf, 6, u"cd"), S_OK);
    // After abcd there is room for one more character, so just the e is added.
    EXPECT_EQ(StringCchCatW(buf, 6, u"efg"), STRSAFE_E_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::u16string(buf), u"abcde");
    // With a size of 0 not even the terminator fits, so this is a bad argument and not a cut copy.
    EXPECT_EQ(StringCchCopyW(buf, 0, u"x"), E_INVALIDARG);
}

} // namespace
