// theme.reg as the save writes it and the load reads it back.
#include "theme_phone.h"

#include "settings_export.h"
#include "store_load.h"
#include "theme_reg.h"

#include "file/crt_file.h"
#include "test_files.h"

namespace {

struct ThemeRegTest : ThemePhone {
    // One value for each of the eighteen fields: texts at 0 to 5, bytes at 6 to 15, texts again at
    // 16 and 17. The last text is empty, so the round trip covers that too.
    ThemeRegValues Fixture() {
        ThemeRegValues v{};
        const char16_t* texts[] = {u"H':'mm",
                                   u"clock\\",
                                   u"h':'mm tt",
                                   u"clockH\\",
                                   u"\\Storage Card\\w.jpg",
                                   u"\\My Documents\\l.jpg"};
        for (int i = 0; i < 6; i++)
            StringCchCopyW(v.text[i], MAX_PATH, texts[i]);
        StringCchCopyW(v.text[16], MAX_PATH, u"\\Windows\\lock.wav");
        StringCchCopyW(v.text[17], MAX_PATH, u"");
        BYTE bytes[] = {1, 0, 1, 2, 1, 32, 1, 4, 1, 0};
        // bytes[5] lands in byte[11], CurtainAlpha: 32, which the file shows as hex:20.
        for (int i = 0; i < 10; i++)
            v.byte[6 + i] = bytes[i];
        for (bool& p : v.present)
            p = true;
        return v;
    }
    // A file that cannot be opened gives values with no field present, so the comparison with a
    // full fixture fails.
    ThemeRegValues ReadBack() {
        FILE* f = _wfopen(u"\\Program Files\\Veyra\\theme.reg", u"rb");
        ThemeRegValues v{};
        if (!f) return v;
        ParseThemeReg(f, &v);
        fclose(f);
        return v;
    }
};

// Compares the member that the field's kind uses and leaves the other one alone.
void ExpectSame(const ThemeRegValues& a, const ThemeRegValues& b) {
    for (int i = 0; i < THEME_REG_COUNT; i++) {
        SCOPED_TRACE(Utf16ToUtf8(kThemeRegNames[i].name));
        EXPECT_EQ(a.present[i], b.present[i]);
        if (kThemeRegNames[i].kind == ThemeRegText)
            EXPECT_EQ(std::u16string(a.text[i]), std::u16string(b.text[i]));
        else
            EXPECT_EQ(a.byte[i], b.byte[i]);
    }
}

} // namespace

TEST_F(ThemeRegTest, TheSaveWritesTheFixtureByteForByteAndReadsItBack) {
    SaveThemeReg(Fixture());
    // The expected file is kept beside the tests, so a change in order, spacing or line ends shows
    // up even if the parser would accept it.
    std::ifstream f(STORE_FIXTURES "/theme.reg", std::ios::binary);
    std::stringstream want;
    want << f.rdbuf();
    EXPECT_EQ(FileBytes("theme.reg"), want.str());
    ExpectSame(ReadBack(), Fixture());
    // The export's checker reads the same lines.
    std::string cmd = "/usr/bin/python3 " STORE_CHECK_SCRIPT " '" + Install() + "theme.reg'";
    std::string out;
    EXPECT_EQ(RunShellCommand(cmd, &out), 0) << out;
    EXPECT_NE(out.find("[\"CurtainAlpha\", \"hex:20\"]"), std::string::npos) << out;
    // The script prints the value in escaped form; it stands for "clock\" with its quotes and one
    // backslash.
    EXPECT_NE(out.find(R"(["ClockPath", "\"clock\\\""])"), std::string::npos) << out;
}

TEST_F(ThemeRegTest, RoundTripRows) {
    struct Row {
        // The kind of this field decides which of the next two members is used. The first row is a
        // backslash and 258 letters: 259 characters, which with the closing zero just fill
        // MAX_PATH. The second has quotes inside, which are written unescaped, so the parser may
        // not stop at the first one.
        int field;
        std::u16string text;
        BYTE byte;
    } rows[] = {
        {4, u"\\" + std::u16string(258, u'w'), 0}, // a whole path
        {5, u"\\a \"quoted\" name.jpg", 0},
        {16, u"", 0},
        {6, u"", 0},   // SliderPosition 00
        {11, u"", 32}, // CurtainAlpha at its top
    };
    for (const Row& r : rows) {
        ThemeRegValues v = Fixture();
        if (kThemeRegNames[r.field].kind == ThemeRegText)
            StringCchCopyW(v.text[r.field], MAX_PATH, r.text.c_str());
        else
            v.byte[r.field] = r.byte;
        SaveThemeReg(v);
        ExpectSame(ReadBack(), v);
    }
}

TEST_F(ThemeRegTest, TheSettingsExportGivesTheRegistrysValues) {
    PutText(u"Wallpaper", u"\\w.jpg");
    PutByte(u"TextSize", 3);
    PutByte(u"CurtainAlpha", 17);
    LoadStoredSettings();
    // SettingsExport starts with an empty TextFile, and the subkeys step goes on with the same
    // one.
    TextFile file;
    SettingsExport(file);
    SettingsExportSubkeys(file);
    FILE* f = _wfopen(u"\\Program Files\\Veyra\\veyra Settings.reg", u"rb");
    ASSERT_NE(f, nullptr);
    ThemeRegValues v;
    // The export has many more lines than theme.reg; the parser picks out the names it knows.
    ParseThemeReg(f, &v);
    fclose(f);
    ThemeRegValues mine;
    CurrentThemeRegValues(&mine);
    ExpectSame(v, mine);
    // Compared with the values put in above, since two equally empty sides would also pass
    // ExpectSame.
    EXPECT_EQ(std::u16string(v.text[4]), u"\\w.jpg");
    EXPECT_EQ(v.byte[13], 3);
    EXPECT_EQ(v.byte[11], 17);
}

TEST_F(ThemeRegTest, TheImportWritesOnlyTheEighteenNames) {
    // Three settings that a theme does not own, each with a value the file below tries to change.
    // SavedPassword is not there at all and must not appear.
    PutByte(u"PasswordLock", 1);
    PutText(u"UnlockRunEXE", u"\\keep.exe");
    PutByte(u"DisplayMode", 2);
    std::string before = Dump();
    Put("theme.reg", Utf16File(u"\"SavedPassword\"=hex:31\r\n\"PasswordLock\"=hex:00\r\n"
                               u"\"UnlockRunEXE\"=\"\\\\evil.exe\"\r\n\"DisplayMode\"=hex:00\r\n"
                               u"\"TextSize\"=hex:02\r\n"));
    ASSERT_TRUE(LoadThemeReg());
    std::string after = Dump();
    // TextSize was imported. Without this check, an import that did nothing would pass the rest.
    EXPECT_NE(after, before);
    EXPECT_EQ(after.find("SavedPassword"), std::string::npos);
    // The dump doubles the backslash; the registry holds one.
    EXPECT_NE(after.find("\"UnlockRunEXE\" sz \"\\\\keep.exe\""), std::string::npos) << after;
    EXPECT_NE(after.find("\"PasswordLock\" binary 01"), std::string::npos) << after;
    EXPECT_NE(after.find("\"DisplayMode\" binary 02"), std::string::npos) << after;
    EXPECT_NE(after.find("\"TextSize\" binary 02"), std::string::npos) << after;
}
