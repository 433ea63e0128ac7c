/*
 * Checks wide formatting in two parts. The tables run formats through Fmt, which has ample room,
 * and compare the text. The later tests hand over small buffers surrounded by '#' cells and check
 * the return value, the terminator and that nothing past the given count was written. The expected
 * texts follow the Microsoft runtime's conventions, such as %S for narrow text, %I64d and
 * three-digit exponents.
 */
#include "text/wprintf.h"

#include "text/utf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace {

// Formats through vswprintf into a buffer larger than the table rows need, so a negative result is
// a failure in itself. It also checks that the returned length matches the text, and returns a
// copy because the buffer is local.
std::u16string Fmt(const WCHAR* fmt, ...) {
    WCHAR buf[512];
    va_list args;
    va_start(args, fmt);
    int n = vswprintf(buf, 512, fmt, args);
    va_end(args);
    EXPECT_GE(n, 0) << "cut";
    EXPECT_EQ(size_t(n), std::u16string(buf).size());
    return buf;
}

struct Case {
    std::u16string got;
    const WCHAR* want;
    int line;
};
// A macro and not a function, so that __LINE__ names the row in the table and a failure message
// leads to it.
#define CASE(want, ...)                                                                            \
    Case {                                                                                         \
        Fmt(__VA_ARGS__), want, __LINE__                                                           \
    }

// Some rows pin down how flags interact. A precision switches off zero padding, so %08.3d of 7 is
// five blanks and 007. A negative width from an argument means left alignment. The h sizes cut the
// value: 70000 - 65536 = 4464, and 255 as a signed byte is -1.
TEST(WPrintf, IntegerTable) {
    const Case cases[] = {
        CASE(u"42", u"%d", 42),
        CASE(u"-42", u"%i", -42),
        CASE(u"4294967295", u"%u", 4294967295u),
        CASE(u"ff FF 10", u"%x %X %o", 255, 255, 8),
        CASE(u"0xff 0XFF 0 010", u"%#x %#X %#x %#o", 255, 255, 0, 8),
        CASE(u"[   42][42   ]", u"[%5d][%-5d]", 42, 42),
        CASE(u"00042 -0042", u"%05d %05d", 42, -42),
        CASE(u"+5  5 -5", u"%+d % d %+d", 5, 5, -5),
        CASE(u"07 123 09:05", u"%02d %02d %02d:%02d", 7, 123, 9, 5),
        CASE(u"007 [     007][     007]", u"%.3d [%8.3d][%08.3d]", 7, 7, 7),
        CASE(u"[]", u"[%.0d]", 0),
        CASE(u"[   42][42   ][ 042]", u"[%*d][%*d][%4.*d]", 5, 42, -5, 42, 3, 42),
        CASE(u"AB 0000beef 0a", u"%0X %08x %02x", 0xAB, 0xBEEF, 10),
        CASE(u"0x00ff", u"%#06x", 255),
        CASE(u"-5 4000000000 deadbeef", u"%ld %lu %lx", LONG(-5), 4000000000u, 0xDEADBEEFu),
        CASE(u"-9000000000 -9000000000", u"%I64d %lld", int64_t(-9000000000), -9000000000LL),
        CASE(u"18446744073709551615 FFFFFFFFFFFFFFFF", u"%llu %I64X", UINT64_MAX, UINT64_MAX),
        CASE(u"-9223372036854775808", u"%I64d", INT64_MIN),
        CASE(u"-2147483648", u"%d", INT32_MIN),
        CASE(u"4464 -1 255", u"%hd %hhd %hhu", 70000, 255, 255), // cut to their size
        CASE(u"123 7", u"%zu %I32d", size_t(123), 7),
        CASE(u"100% done", u"%d%% done", 100),
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want) << "line " << c.line;
}

TEST(WPrintf, TextTable) {
    const WCHAR* null_wide = nullptr;
    const char* null_narrow = nullptr;
    const Case cases[] = {
        CASE(u"abc def", u"%s %S", u"abc", "def"),
        CASE(u"[   ab][ab   ]", u"[%5s][%-5s]", u"ab", u"ab"),
        CASE(u"abc de", u"%.3s %.2S", u"abcdef", "defgh"),
        CASE(u"(null) (null) (nu", u"%s %S %.3s", null_wide, null_narrow, null_wide),
        CASE(u"narrow wide wide", u"%hs %ls %ws", "narrow", u"wide", u"wide"),
        CASE(u"n w", u"%hS %lS", "n", u"w"),
        CASE(u"A b [  c] \u00E9", u"%c %C [%3c] %lc", u'A', 'b', u'c', u'\u00E9'),
        CASE(u"x", u"%hc", 'x'),
        CASE(u"\u00E9\u20AC", u"%S", "\xE9\x80"), // narrow text is Windows-1252
        CASE(u"\u4E2D\u6587", u"%s", u"\u4E2D\u6587"),
        CASE(u"Hide Dialog 1A2B", u"Hide Dialog %0X", 0x1A2B),
        CASE(u"y", u"%y"), // an unknown conversion shows its letter
        CASE(u"end", u"end%"),
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want) << "line " << c.line;
}

// Exponents have at least three digits, as in 1e+006. The zero flag does not apply to infinity, so
// %05f pads it with two blanks. A float argument arrives as a double, which is why 12.0f needs no
// format of its own.
TEST(WPrintf, FloatTable) {
    const Case cases[] = {
        CASE(u"3.141590", u"%f", 3.14159),
        CASE(u"20.5 -0.3", u"%.1f %.1f", 20.46, -0.26),
        CASE(u"[   -3.14][-0003.14][-3.14   ]", u"[%8.2f][%08.2f][%-8.2f]", -3.14159, -3.14159,
             -3.14159),
        CASE(u"+3 3.", u"%+.0f %#.0f", 2.7, 3.0),
        CASE(u"45123.5 100000 0.0001", u"%g %g %g", 45123.5, 100000.0, 0.0001),
        CASE(u"1e+006 1E-010 2.5e-005", u"%g %G %g", 1e6, 1e-10, 2.5e-5),
        CASE(u"1.234568e+004 1.5E+100", u"%e %.1E", 12345.678, 1.5e100),
        CASE(u"  inf -inf", u"%05f %f", INFINITY, -INFINITY),
        CASE(u"0.5", u"%Lg", (long double)0.5),
        CASE(u"reset Y=12.000000, T=40", u"reset Y=%f, T=%d", 12.0f, 40),
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want) << "line " << c.line;
}

TEST(WPrintf, PointerIsUpperHexOfPointerWidth) {
    // Two digits for each byte, less the four of AB12: with 8-byte pointers that is 12 zeros and
    // 16 digits in all.
    std::u16string want(2 * sizeof(void*) - 4, u'0');
    want += u"AB12";
    EXPECT_EQ(Fmt(u"%p", (void*)0xAB12), want);
}

// A buffer with guard cells after the part handed to the function.
struct Guarded {
    WCHAR cells[32];
    Guarded() {
        for (auto& c : cells)
            c = u'#';
    }
    // Reads up to the first zero, so it needs a call that has written a terminator.
    std::u16string Text() const { return cells; }
    // Counts the guard cells from the given index on; a result of 32 - from means that none was
    // overwritten.
    int Untouched(size_t from) const {
        int n = 0;
        for (size_t i = from; i < 32; ++i)
            n += cells[i] == u'#';
        return n;
    }
};

// The count includes the terminator: with 5, abcd fits and returns 4, while abcde is cut to abcd
// and returns -1. With 1, there is room for the terminator alone.
TEST(WPrintf, StaysInsideTheBuffer) {
    struct {
        size_t count;
        const WCHAR* text;
        int ret;
        const WCHAR* kept;
    } cases[] = {
        {5, u"abcd", 4, u"abcd"},   // fits with its terminator
        {5, u"abcde", -1, u"abcd"}, // one too long: cut, still terminated
        {5, u"abcdefghij", -1, u"abcd"}, {1, u"abc", -1, u""}, {1, u"", 0, u""},
    };
    for (const auto& c : cases) {
        // The count is shown as a single character, so it must stay below 10.
        SCOPED_TRACE(Utf16ToUtf8(std::u16string(c.text) + u" in " + char16_t(u'0' + c.count)));
        Guarded g;
        EXPECT_EQ(swprintf(g.cells, c.count, u"%s", c.text), c.ret);
        EXPECT_EQ(g.Text().substr(0, g.Text().find(u'#')), std::u16string(c.kept));
        EXPECT_EQ(g.cells[std::u16string(c.kept).size()], 0);
        EXPECT_EQ(g.Untouched(c.count), int(32 - c.count));

        Guarded s;
        EXPECT_EQ(_snwprintf(s.cells, c.count, u"%s", c.text), c.ret);
        EXPECT_EQ(s.Untouched(c.count), int(32 - c.count));
    }

    // Padding and numbers are cut the same way.
    Guarded g;
    // The padding alone overruns the count: 9 blanks and the terminator fill the 10 cells, the
    // digit is not reached, and 32 - 10 = 22 guards remain.
    EXPECT_EQ(swprintf(g.cells, 10, u"%2000d", 1), -1);
    EXPECT_EQ(g.Text(), u"         ");
    EXPECT_EQ(g.Untouched(10), 22);

    Guarded zero;
    // With a count of 0 there is no cell even for a terminator, so the buffer stays untouched.
    EXPECT_EQ(swprintf(zero.cells, 0, u"x"), -1);
    EXPECT_EQ(zero.Untouched(0), 32);

    Guarded bad;
    // A null format fails but still leaves an empty, terminated text.
    EXPECT_EQ(swprintf(bad.cells, 8, nullptr), -1);
    EXPECT_EQ(bad.cells[0], 0);
    EXPECT_EQ(swprintf(nullptr, 8, u"x"), -1);
}

TEST(WPrintf, SnwprintfMeasuresWithoutBuffer) {
    // 12345-ab is 8 characters. A null buffer of size 0 asks _snwprintf for the length, whereas
    // swprintf treats it as an error.
    EXPECT_EQ(_snwprintf(nullptr, 0, u"%d-%s", 12345, u"ab"), 8);
    EXPECT_EQ(swprintf(nullptr, 0, u"%d", 1), -1);
}

TEST(WPrintf, WsprintfIsBoundedAt1024) {
    std::u16string longText(2000, u'x');
    // Longer than the 1024 limit, so that the cell just past it can serve as a guard.
    std::u16string buf(1100, u'#');
    // A cut text returns the length kept, 1023, and not -1 as swprintf does.
    EXPECT_EQ(wsprintfW(buf.data(), u"%s", longText.c_str()), 1023);
    EXPECT_EQ(buf[1022], u'x');
    EXPECT_EQ(buf[1023], 0);
    EXPECT_EQ(buf[1024], u'#');
    EXPECT_EQ(wsprintfW(buf.data(), u"LINECALLINFO: %0X %s", 0x1F, u"ok"), 19);
    // Taken through c_str because the string still holds the rest of the earlier x run after the
    // new terminator.
    EXPECT_EQ(std::u16string(buf.c_str()), u"LINECALLINFO: 1F ok");
}

} // namespace
