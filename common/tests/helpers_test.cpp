// The small helpers: key-value texts, temperatures, weather icons, trimming, bits.
#include "common/file_kinds.h"
#include "common/helpers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Pins the results of the small text, number and bit helpers with literal inputs, mostly at the
// edges where they change behaviour. The helpers that return text are compared through Text, which
// copies up to the terminator, so a result that is not terminated would be read past its end.
std::u16string Text(const WCHAR* s) {
    return std::u16string(s);
}

TEST(KeyValue, FindsTheFirstCompleteKey) {
    EXPECT_EQ(GetKeyValueInt(u"temp=21;wind=5", u"temp="), 21);
    EXPECT_EQ(GetKeyValueInt(u"temp=21;wind=5", u"wind="), 5);
    EXPECT_EQ(GetKeyValueInt(u"wind=5", u"temp="), 0);
    EXPECT_EQ(GetKeyValueInt(u"te;temp=-7", u"temp="), -7);
    EXPECT_EQ(GetKeyValueInt(u"temp=abc", u"temp="), 0);
    EXPECT_EQ(GetKeyValueInt(u"tem", u"temp="), 0); // the text ends inside the key
    EXPECT_EQ(GetKeyValueInt(nullptr, u"temp="), 0);
    WCHAR buf[31];
    GetKeyValueText(u"a=xy;b=z", u"b=", buf);
    EXPECT_EQ(Text(buf), u"z");
    GetKeyValueText(u"a=xy;b=z", u"c=", buf);
    EXPECT_EQ(Text(buf), u"");
    // The value has 40 digits and buf holds 31 characters, so it is cut to 30 and the terminator
    // still fits.
    GetKeyValueText(u"k=0123456789012345678901234567890123456789", u"k=", buf);
    EXPECT_EQ(Text(buf), u"012345678901234567890123456789");
}

TEST(Temperature, RoundsHalfAwayFromZero) {
    EXPECT_EQ(CelsiusToFahrenheit(21.0), 70);
    EXPECT_EQ(CelsiusToFahrenheit(-40.0), -40);
    // -17.5 * 9 / 5 + 32 is exactly 0.5, which goes up to 1; truncation would give 0.
    EXPECT_EQ(CelsiusToFahrenheit(-17.5), 1);
    EXPECT_EQ(FahrenheitToCelsius(100.0), 38);
    EXPECT_EQ(FahrenheitToCelsius(0.0), -18);
    EXPECT_EQ(FahrenheitToCelsius(32.0), 0);
}

TEST(WeatherIcon, Table) {
    // Each pair is the input code, then the expected icon; 300 shows that large codes are mapped
    // too.
    const int cases[][2] = {{2, 1},   {4, 3},   {24, 23}, {38, 37},  {17, 3},  {35, 3},  {47, 3},
                            {18, 6},  {27, 28}, {31, 32}, {33, 34},  {39, 12}, {42, 16}, {44, 30},
                            {45, 11}, {46, 14}, {48, 0},  {300, 30}, {5, 5},   {0, 0}};
    for (auto& c : cases)
        EXPECT_EQ(MapWeatherIcon(c[0]), c[1]) << c[0];
}

TEST(Helpers, TrimBitsSwapAndNames) {
    WCHAR s[] = u"  ab\t";
    EXPECT_EQ(Text(TrimWhiteSpace(s)), u"ab");
    WCHAR blank[] = u" \t ";
    EXPECT_EQ(Text(TrimWhiteSpace(blank)), u"");
    EXPECT_EQ(TrimWhiteSpace(nullptr), nullptr);
    // Bits count from 1: 0x21 has bits 0 and 5 set, so the answer is 6. The next line shows that
    // bit 7 is not looked at, since 0x80 gives 0.
    EXPECT_EQ(FindHighestBit(0x21), 6);
    EXPECT_EQ(FindHighestBit(0x80), 0);
    EXPECT_EQ(FindHighestBit(0x41), 7);
    EXPECT_EQ(FindHighestBit(1), 1);
    int a = 1, b = 2;
    SwapInts(a, b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    EXPECT_TRUE(HasPngExtension(u"gfx\\Knob.PNG"));
    EXPECT_FALSE(HasPngExtension(u"png"));
    EXPECT_FALSE(HasPngExtension(u"a.jpg"));
    FILETIME from{1, 2}, to{};
    CopyFileTime(&from, &to);
    EXPECT_EQ(to.dwHighDateTime, 2u);
}

} // namespace
