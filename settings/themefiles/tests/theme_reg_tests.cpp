// The clock folder rule and the reader of theme.reg: what a package's text may set.
#include "theme_clock_folder.h"
#include "theme_reg_text.h"

#include "text/utf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// A theme.reg in memory: UTF-16LE, with or without the byte-order mark, CR LF lines.
FILE* RegFile(const std::u16string& text, bool bom = true) {
    // tmpfile opens in binary mode, so CR and LF reach the reader as written.
    FILE* f = tmpfile();
    std::u16string all = (bom ? std::u16string(1, 0xFEFF) : std::u16string()) + text;
    for (char16_t c : all) {
        // Low byte first: the mark 0xFEFF goes out as FF FE.
        fputc(c & 0xFF, f);
        fputc(c >> 8, f);
    }
    rewind(f);
    return f;
}

ThemeRegValues Parse(const std::string& utf8, bool bom = true) {
    FILE* f = RegFile(Utf8ToUtf16(utf8), bom);
    ThemeRegValues v;
    ParseThemeReg(f, &v);
    fclose(f);
    return v;
}

// Keeps a missing value ("<absent>") apart from one that is present but empty. The name must be
// one of the eighteen, since the index is used unchecked.
std::string Text(const ThemeRegValues& v, const char* name) {
    int i = ThemeRegIndex(Utf8ToUtf16(name).c_str());
    return v.present[i] ? Utf16ToUtf8(v.text[i]) : "<absent>";
}

// A stored byte is 0 to 255, so -1 can only mean absent.
int Byte(const ThemeRegValues& v, const char* name) {
    int i = ThemeRegIndex(Utf8ToUtf16(name).c_str());
    return v.present[i] ? v.byte[i] : -1;
}

const char kHead[] = "Windows Registry Editor Version 5.00\r\n\r\n"
                     "[HKEY_CURRENT_USER\\Software\\Kestrin\\Veyra]\r\n";

} // namespace

TEST(ThemeClockFolder, TakesOnlyOneSafeFolderName) {
    // Each refused row breaks one part of the rule: no final backslash, a name ending in a dot or
    // space, a second separator, or a character outside the allowed set.
    struct Row {
        const char16_t* text;
        bool ok;
    } rows[] = {
        {u"clock\\", true},   {u"clockH\\", true},   {u"my_clock-2.0\\", true}, {u"", true},
        {u"clock", false},    {u"..\\", false},      {u".\\", false},           {u"x.\\", false},
        {u"a\\b\\", false},   {u"\\clock\\", false}, {u"c:\\", false},          {u"cl*ck\\", false},
        {u"clock \\", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(IsThemeClockFolder(r.text), r.ok) << Utf16ToUtf8(r.text);
    // The limit of 47 leaves out the backslash: 48 units in all pass, 49 do not.
    std::u16string longest(47, u'a'), too_long(48, u'a');
    EXPECT_TRUE(IsThemeClockFolder((longest + u"\\").c_str()));
    EXPECT_FALSE(IsThemeClockFolder((too_long + u"\\").c_str()));
}

TEST(ThemeRegReader, ValueLinesCountOnlyFromTheirStart) {
    // The path contains a complete TextSize value line. It must not count, because prefixes are
    // compared only at the start of a line.
    std::string wall = "\\Storage Card\\\"TextSize\"=hex:04.jpg";
    ThemeRegValues v = Parse(std::string(kHead) + "\"Wallpaper\"=\"" + wall + "\"\r\n" +
                             "\"SliderPosition\"=hex:01\r\n\"SliderPosition\"=hex:02\r\n" +
                             "\"LockSound\"=\"\"\r\n");
    // The quotes inside the path survive, since the reader removes just the last character.
    EXPECT_EQ(Text(v, "Wallpaper"), wall);
    EXPECT_EQ(Byte(v, "TextSize"), -1);
    EXPECT_EQ(Byte(v, "SliderPosition"), 1); // the first of two
    EXPECT_EQ(Text(v, "LockSound"), "");     // an empty text empties the setting
    EXPECT_EQ(Text(v, "UnlockSound"), "<absent>");
}

TEST(ThemeRegReader, OrderAndOtherLinesDoNotMatter) {
    ThemeRegValues a =
        Parse(std::string(kHead) + "\"TimeFormat\"=\"HH:mm\"\r\n\"TextSize\"=hex:02\r\n");
    // No byte-order mark, a comment as the first line and noise between the values: the reader
    // must find the same two values as above.
    ThemeRegValues b = Parse("; a comment\r\n\"TextSize\"=hex:02\r\nnoise\r\n"
                             "\"TimeFormat\"=\"HH:mm\"\r\n",
                             false);
    EXPECT_EQ(Text(a, "TimeFormat"), "HH:mm");
    EXPECT_EQ(Text(b, "TimeFormat"), "HH:mm");
    EXPECT_EQ(Byte(a, "TextSize"), 2);
    EXPECT_EQ(Byte(b, "TextSize"), 2);
}

// "zz" has no first digit and sets nothing, while "3" has no second and reads as 3. The rest show
// the clamp: ff is 255 and becomes 32, 07 becomes 2, 09 becomes 4.
TEST(ThemeRegReader, BytesParseTwoDigitsAndStayInTheirRange) {
    struct Row {
        const char* name;
        const char* digits;
        int want;
    } rows[] = {
        {"TextSize", "03", 3},      {"TextSize", "3", 3},    {"TextSize", "zz", -1},
        {"CurtainAlpha", "ff", 32}, {"TopCurtain", "07", 2}, {"TextSize", "09", 4},
        {"TextShadow", "00", 0},
    };
    for (const Row& r : rows) {
        ThemeRegValues v = Parse(std::string("\"") + r.name + "\"=hex:" + r.digits + "\r\n");
        EXPECT_EQ(Byte(v, r.name), r.want) << r.name << " " << r.digits;
    }
    // hex:1234 keeps 0x12, then the range of the value applies.
    ThemeRegValues v = Parse("\"CurtainAlpha\"=hex:1234\r\n");
    // 1 * 16 + 2 = 18, which is below the maximum of 32 and stays as it is.
    EXPECT_EQ(Byte(v, "CurtainAlpha"), 0x12);
}

TEST(ThemeRegReader, TextLimits) {
    // One backslash and 258 letters make 259 characters, the most that fit in MAX_PATH with the
    // terminator. The second path is one longer.
    std::string path259 = "\\" + std::string(258, 'p');
    std::string path260 = path259 + "q";
    ThemeRegValues v =
        Parse("\"TimeFormat\"=\"" + std::string(30, 'h') + "\"\r\n" + "\"Wallpaper\"=\"" + path259 +
              "\"\r\n" + "\"WallpaperL\"=\"" + path260 + "\"\r\n" + "\"LockSound\"=\"" +
              std::string(300, 's') + "\"\r\n" + "\"UnlockSound\"=\"no quote\r\n");
    // Time formats are cut to their limit, whereas the overlong paths below are left out, as a
    // shortened path would name another file.
    EXPECT_EQ(Text(v, "TimeFormat"), std::string(19, 'h'));
    EXPECT_EQ(Text(v, "Wallpaper"), path259);
    EXPECT_EQ(Text(v, "WallpaperL"), "<absent>");
    EXPECT_EQ(Text(v, "LockSound"), "<absent>");
    EXPECT_EQ(Text(v, "UnlockSound"), "no quot"); // a line without its quote loses its last
}

TEST(ThemeRegReader, OverlongLinesAreSkippedWhole) {
    // 1,100 units: its tail must not be read as a line of its own.
    std::string line = "\"Wallpaper\"=\"" + std::string(1080, 'x') + "\"TextSize\"=hex:04\"";
    ThemeRegValues v = Parse(line + "\r\n\"TextSize\"=hex:02\r\n");
    EXPECT_EQ(Text(v, "Wallpaper"), "<absent>");
    // The long line holds hex:04 in its tail, so 2 proves both that the tail was dropped and that
    // the next line was read from its start.
    EXPECT_EQ(Byte(v, "TextSize"), 2);
}

// The reader takes two bytes as one character, so the opening quote and the T (0x22, 0x54) join
// into 0x5422 and no prefix matches.
TEST(ThemeRegReader, Utf8TextGivesNothing) {
    FILE* f = tmpfile();
    fputs("\"TextSize\"=hex:04\r\n\"TimeFormat\"=\"HH\"\r\n", f);
    rewind(f);
    ThemeRegValues v;
    ParseThemeReg(f, &v);
    fclose(f);
    for (int i = 0; i < THEME_REG_COUNT; i++)
        EXPECT_FALSE(v.present[i]) << i;
}

TEST(ThemeRegReader, ReadRegTextValueReportsTheWholeLength) {
    FILE* f = RegFile(u"\"A\"=abcdef\r\n");
    WCHAR out[4];
    // A limit of 4 leaves room for three characters and the terminator; the returned 6 tells the
    // caller that the value was cut.
    EXPECT_EQ(ReadRegTextValue(f, u"\"A\"=", out, 4), 6);
    EXPECT_EQ(std::u16string(out), u"abc");
    EXPECT_EQ(ReadRegTextValue(f, u"\"B\"=", out, 4), -1);
    // A failed lookup must also clear what the call before it left in the buffer.
    EXPECT_EQ(out[0], 0);
    fclose(f);
}
