/*
 * Checks the conversions between wide text and numbers. For parsing, the value, the end position
 * and errno are compared, since a value alone cannot tell a clamped number from a real one or a
 * zero from no number. Writing is checked over several bases and at the limits of the type.
 */
#include "text/wnumber.h"

#include "text/utf.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <string>

namespace {

struct IntCase {
    const WCHAR* text;
    int base;
    LONG value;
    // Counts leading blanks and the sign: two blanks and -42 make 5. It is 0 when no digits were
    // found, even if blanks or a sign came first.
    int used; // characters consumed
    bool range_error;
};

// Base 0 takes the base from the prefix, so 017 is octal, 8 + 7 = 15. In base 36, zz is 35 * 36 +
// 35 = 1295.
TEST(WNumber, WcstolTable) {
    const IntCase cases[] = {
        {u"123", 10, 123, 3, false},
        {u"  -42xyz", 10, -42, 5, false},
        {u"+7", 10, 7, 2, false},
        {u"0x1F", 16, 31, 4, false},
        {u"0x1F", 0, 31, 4, false},
        {u"017", 0, 15, 3, false},
        {u"0x", 16, 0, 1, false}, // the 0 is the number, the x is not
        {u"zz", 36, 1295, 2, false},
        {u"abc", 10, 0, 0, false},
        {u"", 10, 0, 0, false},
        {u"-", 10, 0, 0, false},
        {u"2147483647", 10, INT32_MAX, 10, false},
        {u"2147483648", 10, INT32_MAX, 10, true},
        {u"-2147483648", 10, INT32_MIN, 11, false},
        {u"-99999999999999999999", 10, INT32_MIN, 21, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(std::u16string(c.text)));
        WCHAR* end = nullptr;
        // Success does not clear errno, so a range error from one row would show up in the next.
        errno = 0;
        EXPECT_EQ(wcstol(c.text, &end, c.base), c.value);
        EXPECT_EQ(end - c.text, c.used);
        EXPECT_EQ(errno == ERANGE, c.range_error);
    }
}

TEST(WNumber, UnsignedAndShortForms) {
    WCHAR* end;
    errno = 0;
    EXPECT_EQ(wcstoul(u"4294967295", &end, 10), 4294967295u);
    // The minus sign is applied modulo 2^32, which is not a range error, as the errno check below
    // confirms.
    EXPECT_EQ(wcstoul(u"-1", &end, 10), 0xFFFFFFFFu);
    EXPECT_EQ(wcstoul(u"FFFF", nullptr, 16), 0xFFFFu);
    EXPECT_EQ(errno, 0);
    EXPECT_EQ(wcstoul(u"4294967296", &end, 10), 0xFFFFFFFFu);
    EXPECT_EQ(errno, ERANGE);
    EXPECT_EQ(_wtoi(u"  12ab"), 12);
    EXPECT_EQ(_wtoi(u"x"), 0);
    EXPECT_EQ(_wtol(u"-300"), -300);
}

TEST(WNumber, Wcstod) {
    struct {
        const WCHAR* text;
        double value;
        int used;
    } cases[] = {
        {u"3.25", 3.25, 4}, {u" -1.5e3x", -1500, 7}, {u"12.", 12, 3},
        {u".5", 0.5, 2},    {u"abc", 0, 0},          {u"21.7;18.2", 21.7, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(std::u16string(c.text)));
        WCHAR* end;
        // The exponent belongs to the number: for -1.5e3x after a blank, the end is at the x, 7
        // characters in.
        EXPECT_DOUBLE_EQ(wcstod(c.text, &end), c.value);
        EXPECT_EQ(end - c.text, c.used);
    }
}

TEST(WNumber, IntegerToText) {
    // Room for the longest result, 32 binary digits, with its terminator.
    WCHAR buf[40];
    EXPECT_EQ(std::u16string(_itow(-123, buf, 10)), u"-123");
    EXPECT_EQ(std::u16string(_itow(INT_MIN, buf, 10)), u"-2147483648");
    // Outside base 10 the bits are written as unsigned, so -1 has no minus sign.
    EXPECT_EQ(std::u16string(_itow(-1, buf, 16)), u"ffffffff");
    EXPECT_EQ(std::u16string(_itow(255, buf, 2)), u"11111111");
    EXPECT_EQ(std::u16string(_itow(35, buf, 36)), u"z");
    EXPECT_EQ(std::u16string(_itow(0, buf, 10)), u"0");
    EXPECT_EQ(std::u16string(_ltow(-5, buf, 10)), u"-5");
    EXPECT_EQ(std::u16string(_ultow(4294967295u, buf, 10)), u"4294967295");
    // Base 1 is not valid and yields an empty text.
    EXPECT_EQ(std::u16string(_itow(5, buf, 1)), u"");
}

} // namespace
