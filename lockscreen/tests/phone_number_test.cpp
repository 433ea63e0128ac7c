// Phone numbers as the caller screen shows them, and the volume overlay's pure rules.
#include "call_screens.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks functions that need no window and no globals, each with a table of inputs and expected
// results: the formatting, recognising and splitting of caller texts, then the volume bar and the
// ring level linked to the volume. The formatter rewrites its buffer in place, so Canonical copies
// the literal into a writable one and hands back both the text and the returned flag. The number
// given must be shorter than CALLER_TEXT_CHARS, to leave room for the terminator.
std::u16string Canonical(const char16_t* number, DWORD prefix, bool* changed) {
    WCHAR buffer[CALLER_TEXT_CHARS];
    std::u16string in(number);
    std::copy(in.begin(), in.end(), buffer);
    buffer[in.size()] = 0;
    *changed = FormatCanonicalNumber(buffer, CALLER_TEXT_CHARS, prefix);
    return std::u16string(buffer);
}

// A number is rewritten if it has ten digits, or the digits of the prefix followed by ten more.
// With prefix 44, +445551234567 is 44 and ten digits and matches; +435551234567 is as long but
// starts with 43, so it stays, plus sign included.
TEST(PhoneNumbers, CanonicalFormForTenDigitsAndTheMatchingPrefix) {
    struct Case {
        const char16_t* number;
        DWORD prefix;
        const char16_t* shown;
        bool changed;
    } cases[] = {
        {u"5551234567", 1, u"+1 (555) 123-4567", true},
        {u"15551234567", 1, u"+1 (555) 123-4567", true},       // "1" and ten digits
        {u"(555) 123-45.67", 1, u"+1 (555) 123-4567", true},   // only digits count
        {u"25551234567", 1, u"25551234567", false},            // eleven starting with 2
        {u"12345", 1, u"12345", false},                        // five
        {u"123456789012", 1, u"123456789012", false},          // twelve
        {u"+445551234567", 44, u"+44 (555) 123-4567", true},   // P 44
        {u"+435551234567", 44, u"+435551234567", false},       // another prefix
        {u"5551234567", 44, u"+44 (555) 123-4567", true},      // ten digits take P
        {u"9985551234567", 998, u"+998 (555) 123-4567", true}, // three prefix digits
    };
    for (const Case& c : cases) {
        bool changed = false;
        EXPECT_EQ(Canonical(c.number, c.prefix, &changed), std::u16string(c.shown));
        EXPECT_EQ(changed, c.changed);
    }
}

TEST(PhoneNumbers, ALongNumberOrASmallBufferIsLeftAsItCame) {
    std::u16string digits(90, u'5');
    // Starts as true, so the false expected below must come from the call.
    bool changed = true;
    EXPECT_EQ(Canonical(digits.c_str(), 1, &changed), digits);
    EXPECT_FALSE(changed);
    // The ten digits and their terminator fit in 12, but "+1 (555) 123-4567" needs 17 characters
    // and a terminator.
    WCHAR small[12] = u"5551234567";
    EXPECT_FALSE(FormatCanonicalNumber(small, 12, 1)) << "the result would not fit";
    EXPECT_EQ(std::u16string(small), u"5551234567");
}

TEST(PhoneNumbers, PlainNumbersAreShortPrintableCodes) {
    EXPECT_TRUE(IsPlainNumber(u"+1 (555) 123-4567"));
    EXPECT_TRUE(IsPlainNumber(u"5551"));
    EXPECT_FALSE(IsPlainNumber(u"555")) << "more than 3 characters";
    // Long enough to pass the length rule, so it is the letters that rule out this text and the
    // next.
    EXPECT_FALSE(IsPlainNumber(u"555-CALL"));
    EXPECT_FALSE(IsPlainNumber(u"Ann Example"));
}

// Only the first break separates the lines; later ones are dropped and their text is joined, so
// "b" and "c" become "bc".
TEST(PhoneNumbers, TheCallWindowsTextSplitsAtItsFirstLineBreak) {
    struct Case {
        const char16_t* text;
        const char16_t* line1;
        const char16_t* line2;
    } cases[] = {
        {u"Ann\r\n5551234", u"Ann", u"5551234"},
        {u"5551234", u"5551234", u""},
        {u"a\r\nb\r\nc", u"a", u"bc"},
        {u"", u"", u""},
    };
    for (const Case& c : cases) {
        WCHAR l1[CALLER_TEXT_CHARS], l2[CALLER_TEXT_CHARS];
        SplitCallerText(c.text, l1, CALLER_TEXT_CHARS, l2, CALLER_TEXT_CHARS);
        EXPECT_EQ(std::u16string(l1), std::u16string(c.line1));
        EXPECT_EQ(std::u16string(l2), std::u16string(c.line2));
    }
    // Room for three characters and a terminator. The second line starts after the break and not
    // where the first was cut, so it gets "555" and not "abe".
    WCHAR a[4], b[4];
    SplitCallerText(u"Annabel\r\n5551234", a, 4, b, 4);
    EXPECT_EQ(std::u16string(a), u"Ann") << "cut, never overflowed";
    EXPECT_EQ(std::u16string(b), u"555");
}

// The steps of row 3 equal the level and the other rows fill up the rest: level 12 gives 1 + 2 +
// 12. At level 14 a single step is left, which row 2 takes.
TEST(VolumeRules, BarPiecesAreAlwaysFifteenStepsHigh) {
    struct Case {
        int level;
        std::vector<BarPiece> pieces;
    } cases[] = {
        {0, {{0, 15}}},          {1, {{0, 12}, {1, 2}, {3, 1}}}, {12, {{0, 1}, {1, 2}, {3, 12}}},
        {13, {{1, 2}, {3, 13}}}, {14, {{2, 1}, {3, 14}}},        {15, {{3, 15}}},
    };
    for (const Case& c : cases) {
        BarPiece got[4];
        int n = VolumeBarPieces(c.level, got);
        // Stops the test on a wrong count, since the loop below would otherwise index past the
        // expected pieces.
        ASSERT_EQ(n, (int)c.pieces.size()) << c.level;
        int steps = 0;
        for (int i = 0; i < n; i++) {
            EXPECT_EQ(got[i].row, c.pieces[i].row) << c.level << " piece " << i;
            EXPECT_EQ(got[i].steps, c.pieces[i].steps) << c.level << " piece " << i;
            steps += got[i].steps;
        }
        EXPECT_EQ(steps, 15) << c.level;
    }
}

// One step is 4369, a fifteenth of 65535, and the level is the step divided by 3: 6 * 4369 + 100
// is still step 6 and gives 2. A volume of 0 stays 0, while other low volumes are raised to 1.
// 0x8000 + 13107 is 45875, between steps 10 and 11, and both give 3.
TEST(VolumeRules, TheLinkedRingLevelGoesByWholeSteps) {
    struct Case {
        DWORD volume, level;
    } cases[] = {
        {0, 0},
        {2 * 4369, 1}, // step 2 / 3 is 0, raised to 1 below a fifth
        {4369, 1},
        {13107, 1},
        {15 * 4369, 5},
        {0x8000 + 13107, 3}, // between steps: as its step, not by its low bits
        {6 * 4369 + 100, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinkedRingLevel(c.volume), c.level) << c.volume;
}

} // namespace
