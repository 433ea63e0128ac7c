// The page table built from lang.ini and the loaded values: counts, titles, one row of
// each kind, translations cut to their buffers, the device tests and the store's seam.
#include "ui_fixture.h"

#include "store_reset.h"
#include "store_ui.h"

#include <filesystem>

namespace {

// Build must run before any row is read, because a row's label, limit and value are filled in at
// that moment. The fourteen categories are addressed by position, so inserting or moving a page
// shifts the numbers used throughout these tests.
TEST_F(UiTest, WithoutLangIniEveryPageHasItsEnglishRows) {
    Build();
    // Entry c of counts and entry c of titles describe the same page: category 12 is Advanced with
    // 12 rows, so its last row is item 11, the Boot-up Delay checked below.
    const int counts[CATEGORY_COUNT] = {11, 14, 11, 8, 13, 8, 9, 6, 6, 2, 1, 10, 12, 2};
    const char16_t* titles[CATEGORY_COUNT] = {
        u"General",   u"Power",      u"Information", u"Appointment", u"Phone",
        u"Wallpaper", u"Appearance", u"Pavo",        u"Feedback",    u"Theme",
        u"Language",  u"Others",     u"Advanced",    u"About"};
    for (int c = 0; c < CATEGORY_COUNT; c++) {
        EXPECT_EQ(g_settings.table.categories[c].count, counts[c]) << c;
        EXPECT_EQ(Str(g_settings.table.categories[c].title), titles[c]) << c;
    }
    struct Case {
        int category, item;
        const char16_t* label;
        BYTE kind;
        int maximum;
        // In these cases a non-zero value is the row's own item number, as with 11 for item 11 of
        // Power; 0 stands for a row without such a link.
        BYTE depends;
    };
    const Case rows[] = {
        {0, 0, u"Lock when device wakes up", KindSwitch, 0, 0},
        {0, 2, u"Require Password", KindPasswordTime, 6, 2},
        {1, 0, u"On Battery Power:", KindHeader, 0, 0},
        {1, 11, u"but only Blank Screen", KindSwitch, 0, 11},
        {2, 2, u"Clock Font Folder", KindClockPath, 5, 0},
        {2, 8, u"Today's Weather Forecast from", KindWeather, 7, 0},
        {3, 1, u"Appointment Next Day(s)", KindDays, 0, 1},
        {4, 8, u"Country/Region Code", KindWrapNumber, 0, 8},
        {5, 0, u"File/Directory (Portrait)", KindWallpaper, 0, 0},
        {6, 6, u"Curtain Opacity (0-clear; 32-opaque)", KindNumberZeroAlt, 32, 0},
        {7, 5, u"Sleep Pavo", KindSleepTimer, 0, 0},
        {8, 0, u"Lock Sound", KindLockSound, 0, 0},
        {12, 8, u"Exceptional EXEs List", KindExceptions, 0, 0},
        {12, 9, u"On wake up, delay (ms) start of Veyra", KindHundredMs, 40, 0},
        {12, 11, u"Boot-up Delay", KindSecondsMax, 60, 0},
        {13, 1, u"", KindDonate, 0, 0},
    };
    for (const Case& r : rows) {
        SCOPED_TRACE(testing::Message() << r.category << "," << r.item);
        SettingsItem& item = Row(r.category, r.item);
        EXPECT_EQ(Str(item.label), r.label);
        EXPECT_EQ(item.kind, r.kind);
        EXPECT_EQ(item.maximum, r.maximum);
        EXPECT_EQ(item.dependsOn, r.depends);
    }
    // The row holds a copy of the loaded setting, taken when the table is built.
    EXPECT_EQ(Row(0, 0).value, g_values.Autostart);
    EXPECT_EQ(Str(g_settings.texts.ExceptionsTitle), u"Exceptional EXEs List");
    EXPECT_EQ(Str(g_settings.texts.ExceptionHintText), u"Maximum 20 entries.");
    // The table notes where certain rows landed, so they can be found without fixed numbers.
    EXPECT_EQ(g_settings.table.GifItems.category, 5);
    EXPECT_EQ(g_settings.table.UnlockToHomeItem.item, 8);
}

// One key, s_Blankstart, feeds two Power rows, items 1 and 8. The Save text keeps only its first 9
// characters, "Speichern", and the m_Pavo line leaves that page's title as it was.
TEST_F(UiTest, ATranslationReachesBothPowerRowsAndIsCutToItsBuffer) {
    WriteUtf16File(InstallFolder(phone.phone) + "/lang.ini",
                   u"s_Blankstart=Sperren bei dunklem Bildschirm\r\n"
                   u"s_Save=Speichern und weiter\r\n"
                   u"m_Pavo=Musik\r\n");
    Build();
    EXPECT_EQ(Str(Row(1, 1).label), u"Sperren bei dunklem Bildschirm");
    EXPECT_EQ(Str(Row(1, 8).label), u"Sperren bei dunklem Bildschirm");
    EXPECT_EQ(Str(g_settings.texts.SaveText), u"Speichern");
    EXPECT_EQ(Str(g_settings.table.categories[7].title), u"Pavo");
}

// A failed device test replaces the row's dependsOn with ALWAYS_DISABLED but leaves its value
// alone, so a stored 1 still shows as 1 in the disabled row.
TEST_F(UiTest, DeviceTestsDisableRowsAndKeepTheirValues) {
    g_values.StylusOutUnlock = 1;
    g_values.NoManilaLock = 1;
    Build();
    for (auto [c, i] : {std::pair{11, 3}, {11, 4}, {11, 5}, {11, 6}, {12, 4}, {12, 6}})
        EXPECT_EQ(Row(c, i).dependsOn, ALWAYS_DISABLED) << c << "," << i;
    EXPECT_EQ(Row(11, 3).value, 1);
    EXPECT_EQ(Row(12, 4).value, 1);
}

// The registry values and manila.exe have to exist before BuildSettingsTable, which decides on the
// rows' state. Two bytes are enough for the program file, as its presence is what counts.
TEST(UiDeviceTest, PresentDevicesLeaveTheRowsEnabled) {
    ScopedTestPhone phone("wm65", true);
    ASSERT_TRUE(phone.ok);
    PrepareUi();
    RegistrySetDWORD(HKEY_CURRENT_USER, u"ControlPanel\\Keybd", u"StylusOutStatus", 1);
    RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"System\\GDI\\Rotation", u"SlideKey", 1);
    std::filesystem::create_directories(phone.phone.folder + "/fs/Windows");
    std::ofstream(phone.phone.folder + "/fs/Windows/manila.exe") << "MZ";
    LoadUiTexts();
    BuildSettingsTable();
    SettingsTable& t = g_settings.table;
    EXPECT_EQ(t.items[11][3].dependsOn, 0);
    // An enabled row gets back its ordinary link, here its own item number 4, rather than a plain
    // 0.
    EXPECT_EQ(t.items[11][4].dependsOn, 4);
    EXPECT_EQ(t.items[11][5].dependsOn, 0);
    EXPECT_EQ(t.items[11][6].dependsOn, 6);
    EXPECT_EQ(t.items[12][4].dependsOn, 0);
    EXPECT_EQ(t.items[12][6].dependsOn, 0);
}

TEST_F(UiTest, RowsKeepTheirOwnUnitsAndTheSeamPassesThemAsTheyAre) {
    g_values.WakeupDelayMS = 550;
    g_values.DelayBootUpMS = 12999;
    struct Case {
        DWORD seconds;
        int index;
    };
    // Seconds become a position in the list of times: 59 is still below the first step and gives
    // 0, 60 gives 1, and a whole day gives 6, the row's maximum.
    for (const Case& c : {Case{59, 0}, Case{60, 1}, Case{86400, 6}}) {
        g_values.PasswordTime = c.seconds;
        Build();
        EXPECT_EQ(Row(0, 2).value, c.index) << c.seconds;
    }
    // Both delays are cut down, not rounded: 550 ms is 5 whole hundreds and 12999 ms is 12 whole
    // seconds.
    EXPECT_EQ(Row(12, 9).value, 5);
    EXPECT_EQ(Row(12, 11).value, 12);

    const StoreUi& ui = GetStoreUi();
    for (LPCWSTR name : {u"WakeupDelayMS", u"DelayBootUpMS", u"PasswordTime"}) {
        // The 3 is in the row's unit, not the setting's: for WakeupDelayMS it means three hundreds
        // of milliseconds. Converting here would make the value read back differ.
        ui.set_item(name, 3);
        int value = -1;
        ASSERT_TRUE(ui.get_item(name, &value));
        EXPECT_EQ(value, 3);
    }
    // The write went into the table row itself, replacing the 5 from the build.
    EXPECT_EQ(Row(12, 9).value, 3);
    int value = 0;
    // The return value tells whether the name was answered, so it has to be checked before the
    // number is used.
    EXPECT_FALSE(ui.get_item(u"DebugOn", &value));
}

} // namespace
