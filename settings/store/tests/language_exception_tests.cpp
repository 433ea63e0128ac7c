// The language rows and the change of lang.ini; the exceptions list's slots.
#include "theme_phone.h"

#include "exception_list.h"
#include "language_pack.h"

#include "file/crt_file.h"

namespace {

// Checks how language names and the language file are chosen, and how the exception list uses its
// fixed registry slots. The language tests put a lang.ini or a zip pack on the test phone, ask for
// rows or a change, and then compare the file's bytes and the log. The exception tests write slots
// straight into the registry, run the add, delete and list routines, and read the raw slots back.
// In both halves a refused request must leave the stored data as it was.
struct LanguageTest : ThemePhone {
    // The caller closes the stream.
    FILE* Lang() { return _wfopen(u"\\Program Files\\Veyra\\lang.ini", u"rb"); }
    void Pack(const RawArchive& a) { Put("VeyraLanguagePack.zip", BuildZip(a)); }
};

std::string German() {
    // The name differs from the native Deutsch on purpose, so a test can tell whether a row came
    // from lang.ini or from the built-in names.
    return Utf16File(u"l_German=Alemán\r\ns_ChangeLanguage=Sprache\r\n");
}

} // namespace

TEST_F(LanguageTest, RowsShowTheNativeNamesUnlessLangIniNamesThem) {
    auto rows = LanguageRows(nullptr);
    ASSERT_EQ(rows.size(), 40u);
    EXPECT_EQ(Utf16ToUtf8(rows[0].second), "Afrikaans");
    EXPECT_EQ(Utf16ToUtf8(rows[2].second), "български език");
    // The key is spelled just as in the pack entry lang.Serbian Cyrilic.ini, which the next test
    // reaches by this name; both have to change together.
    EXPECT_EQ(rows[31].first, u"Serbian Cyrilic");
    // The accent is a separate combining unit, so the comparison fails for a spelling without it.
    EXPECT_EQ(rows[38].second, u"Украї\u0301нська");
    Put("lang.ini", German());
    FILE* f = Lang();
    rows = LanguageRows(f);
    fclose(f);
    EXPECT_EQ(Utf16ToUtf8(rows[14].second), "Alemán");
    // Garbage, UTF-8 text or an odd length: every row its native name.
    for (const std::string& bad :
         {std::string("\x01\xff\x7f junk", 9), std::string("l_German=Alemán\r\n"),
          std::string("\xff\xfe\x41")}) {
        Put("lang.ini", bad);
        f = Lang();
        rows = LanguageRows(f);
        fclose(f);
        EXPECT_EQ(Utf16ToUtf8(rows[14].second), "Deutsch");
    }
}

TEST_F(LanguageTest, ChangeTakesOnlyAWholeWellFormedFile) {
    Put("lang.ini", Utf16File(u"s_Yes=Yes\r\n"));
    const std::string before = FileBytes("lang.ini");
    RawArchive a;
    // A match at index 0 must not be mistaken for no match, and the case of the entry name must
    // not matter.
    a.entries.push_back(E("LANG.GERMAN.INI", German())); // index 0, upper case
    a.entries.push_back(E("lang.Serbian Cyrilic.ini", Utf16File(u"s_Yes=Да\r\n")));
    a.entries.push_back(E("lang.Czech.ini", std::string("\xff\xfe\x41", 3)));
    // The explicit length keeps the zero character inside the text; built from the pointer alone
    // it would end after the first letter.
    a.entries.push_back(E("lang.Danish.ini", Utf16File(std::u16string(u"a\0b", 3))));
    // A high surrogate followed by an ordinary letter is not valid UTF-16, although the byte count
    // is even.
    a.entries.push_back(E("lang.Dutch.ini", Utf16File(u"\xD800x")));
    // 153600 characters, which is 307200 bytes of text in UTF-16.
    a.entries.push_back(E("lang.Finnish.ini", Utf16File(std::u16string(150 * 1024, u'x'))));
    RawEntry damaged = E("lang.French.ini", Utf16File(u"s_Yes=Oui\r\n"));
    // The text is well formed but the stored checksum no longer fits it, so the log must say
    // damaged entry and not blame the text.
    damaged.crc = 1;
    a.entries.push_back(damaged);
    Pack(a);
    OpenSettingsLogFile(g_settings_log, SETTINGS_LOG_NAME);
    struct Refused {
        const char16_t* name;
        const char* log; // "" for a name outside the table: nothing is tried
    } refused[] = {
        {u"Czech", "ChangeLanguage lang.Czech.ini: not a language file"},
        {u"Danish", "ChangeLanguage lang.Danish.ini: not a language file"},
        {u"Dutch", "ChangeLanguage lang.Dutch.ini: not a language file"},
        {u"Finnish", "ChangeLanguage lang.Finnish.ini: not a language file"},
        {u"French", "ChangeLanguage lang.French.ini: damaged entry"},
        {u"Greek", "ChangeLanguage lang.Greek.ini: not in the pack"},
        {u"Klingon", ""},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(Utf16ToUtf8(r.name));
        EXPECT_FALSE(ChangeLanguageTo(r.name));
        EXPECT_EQ(FileBytes("lang.ini"), before);
        // A refusal must also leave no half-made replacement file behind.
        EXPECT_FALSE(Has("~lang.ini.new"));
        if (r.log[0]) {
            EXPECT_TRUE(Logged(r.log));
        }
    }
    EXPECT_FALSE(Logged("Klingon"));
    EXPECT_TRUE(ChangeLanguageTo(u"German"));
    EXPECT_EQ(FileBytes("lang.ini"), German());
    EXPECT_TRUE(ChangeLanguageTo(u"Serbian Cyrilic"));
    EXPECT_EQ(FileBytes("lang.ini"), Utf16File(u"s_Yes=Да\r\n"));
    // With the pack gone, even a language that worked before is refused, and the Serbian file from
    // the last change stays.
    fs::remove(Install() + "VeyraLanguagePack.zip");
    EXPECT_FALSE(ChangeLanguageTo(u"German"));
    EXPECT_EQ(FileBytes("lang.ini"), Utf16File(u"s_Yes=Да\r\n"));
    EXPECT_TRUE(Logged("ChangeLanguage lang.German.ini: no language pack"));
}

namespace {

struct ExceptionTest : ThemePhone {
    void Slot(int i, const std::u16string& value) {
        WCHAR name[16];
        ExceptionValueName(i, name, 16);
        HKEY key = 0;
        RegCreateKeyExW(HKEY_CURRENT_USER, SETTINGS_EXCEPTIONS_KEY, 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr);
        // The byte count leaves out the terminator: b.exe is stored as 10 bytes. The list routines
        // have to cope with such values.
        RegSetValueExW(key, name, 0, REG_SZ, (const BYTE*)value.data(), DWORD(value.size() * 2));
        RegCloseKey(key);
    }
    // Writes the empty defaults too, so free slots exist as empty values and not as missing ones.
    void Defaults() {
        for (int i = 0; i < EXCEPTION_SLOTS; i++)
            Slot(i, kExceptionDefaults[i]);
    }
    std::u16string Read(int i) {
        WCHAR name[16];
        ExceptionValueName(i, name, 16);
        DWORD type;
        std::vector<BYTE> data;
        if (!GetRaw(SETTINGS_EXCEPTIONS_KEY, name, &type, &data)) return u"<missing>";
        EXPECT_EQ(type, (DWORD)REG_SZ);
        // Returns the data at full length, so a stored terminator would make the comparison fail.
        return std::u16string((const char16_t*)data.data(), data.size() / 2);
    }
    bool Add(const std::u16string& program) {
        // AddException takes no argument; the program name reaches it through this registry value.
        RegistrySetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"TempExceptionEXE", program.c_str());
        return AddException();
    }
};

} // namespace

TEST_F(ExceptionTest, AddTakesTheFirstFreeSlotThatExists) {
    Defaults();
    // Six filled defaults occupy slots 0 to 5, so the next add lands in slot 6.
    EXPECT_EQ(ExceptionRows().size(), 6u);
    EXPECT_TRUE(Add(u"tmail.exe"));
    EXPECT_EQ(Read(6), u"tmail.exe"); // without a terminator
    // Starts non-empty so that the check proves the value was read back as cleared by the add.
    WCHAR temp[MAX_PATH] = {u'x'};
    RegistryGetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"TempExceptionEXE", temp, MAX_PATH);
    EXPECT_EQ(temp[0], 0);
    Slot(2, u"");
    EXPECT_TRUE(Add(u"b.exe"));
    EXPECT_EQ(Read(2), u"b.exe");
    WCHAR seven[16];
    ExceptionValueName(7, seven, 16);
    HKEY key = 0;
    RegOpenKeyExW(HKEY_CURRENT_USER, SETTINGS_EXCEPTIONS_KEY, 0, KEY_ALL_ACCESS, &key);
    // Slot 7 is now missing rather than empty, and a missing slot is not a free one: the next
    // program goes to slot 8.
    RegDeleteValueW(key, seven);
    RegCloseKey(key);
    EXPECT_TRUE(Add(u"c.exe"));
    EXPECT_EQ(Read(8), u"c.exe");
    for (int i = 0; i < EXCEPTION_SLOTS; i++)
        Slot(i, u"full.exe");
    EXPECT_FALSE(Add(u"d.exe"));
}

TEST_F(ExceptionTest, NamesOutsideWhatTheServiceKeepsAreRefused) {
    Defaults();
    OpenSettingsLogFile(g_settings_log, SETTINGS_LOG_NAME);
    // 49 characters are accepted and 50 are refused. With the tab refused as well, only one row
    // joins the six defaults.
    EXPECT_TRUE(Add(std::u16string(49, u'a')));
    EXPECT_FALSE(Logged("AddException refused"));
    EXPECT_FALSE(Add(std::u16string(50, u'b')));
    EXPECT_TRUE(Logged("AddException refused"));
    EXPECT_FALSE(Add(u"a\tb.exe"));
    EXPECT_EQ(ExceptionRows().size(), 7u);
}

TEST_F(ExceptionTest, DeleteMatchesTheWholeNameIgnoringCase) {
    Defaults();
    // The longer name sits in the earlier slot, so a prefix match would empty the wrong one. A
    // deleted slot stays as an empty value, which keeps it free for a later add.
    Slot(3, u"tmail.exe.bak");
    Slot(4, u"tmail.exe");
    EXPECT_TRUE(DeleteException(u"TMAIL.EXE"));
    EXPECT_EQ(Read(3), u"tmail.exe.bak");
    EXPECT_EQ(Read(4), u"");
    EXPECT_FALSE(DeleteException(u"tmail"));
}

TEST_F(ExceptionTest, RowsFollowTheSlotsAndReadLongValuesWhole) {
    EXPECT_TRUE(ExceptionRows().empty()); // no key: an empty list
    Defaults();
    Slot(1, u"");
    // 130 characters are listed whole and 131 are skipped. Six defaults, less slot 1, plus slot 9
    // make six rows.
    Slot(9, std::u16string(130, u'p'));
    Slot(10, std::u16string(131, u'q')); // does not fit: absent
    auto rows = ExceptionRows();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], kExceptionDefaults[0]);
    EXPECT_EQ(rows[1], kExceptionDefaults[2]);
    EXPECT_EQ(rows.back(), std::u16string(130, u'p'));
}
