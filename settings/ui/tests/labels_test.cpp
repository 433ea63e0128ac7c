// Pickers and value labels: the index a stored text finds, what it leaves in the setting
// and which label shows; the sleep timer's words.
#include "ui_fixture.h"

#include "value_labels.h"

#include "store_ui.h"
#include "text/wprintf.h"
#include "time/time.h"

#include <cstring>

namespace {

// Checks that picking or restoring a setting updates three things together: the stored text, the
// index the picker returns and the label picture, whose width is zero when there is nothing to
// show. Tests call Build() to fill the table and labels, write into g_values, then call a picker
// or an update routine and read the result back. PICKER_FIND_STORED asks a picker to look up the
// stored text, while a plain number selects an entry. All of this state is global, so the order of
// writes and calls inside a test matters.
bool LabelShown(int category, int item) {
    return GetImageSize(g_settings.images.ItemLabels[category][item]).cx > 0;
}

TEST_F(UiTest, PickersFindTheStoredTextAndKeepCustomOnes) {
    Build();
    struct Case {
        const char* name;
        WCHAR* setting;
        const char16_t* stored;
        int (*pick)(int);
        int index;
        const char16_t* after;
    };
    SettingsValues& v = g_values;
    const Case cases[] = {
        {"clock folder, case ignored", v.ClockPath, u"clockh\\", SelectClockPath, 1, u"clockH\\"},
        {"own clock folder", v.ClockPath, u"myclock\\", SelectClockPath, 5, u"myclock\\"},
        {"time format, case counts", v.TimeFormat, u"h':'MM", SelectTimeFormat, 2, u"h':'MM"},
        {"date preset", v.DateFormat, u"d MMMM', 'dddd", SelectDateFormat, 2, u"d MMMM', 'dddd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The copy has to come before the pick, since PICKER_FIND_STORED searches for what the
        // setting holds. "clockh\" comes back as "clockH\": a match without regard to case leaves
        // the preset's spelling in the setting.
        StringCchCopyW(c.setting, 20, c.stored);
        EXPECT_EQ(c.pick(PICKER_FIND_STORED), c.index);
        EXPECT_EQ(Str(c.setting), c.after);
    }
    EXPECT_TRUE(LabelShown(2, 2));
}

TEST_F(UiTest, EachPickerKeepsItsOwnCustomSlot) {
    g_values.Time2Format[0] = 0; // a first run's
    StringCchCopyW(g_values.TimeFormat, 20, u"H':'mm");
    StringCchCopyW(g_values.Clock2Path, 50, u"other\\");
    StringCchCopyW(g_values.ClockPath, 50, u"mine\\");
    // Build() runs after the texts are stored because the row value checked next comes from the
    // build itself, with no picker called in between.
    Build();
    EXPECT_EQ(Row(2, 3).value, 2);
    EXPECT_EQ(SelectTimeFormat(2), 2);
    EXPECT_EQ(Str(g_values.TimeFormat), u"h':'mm':'ss tt");
    EXPECT_EQ(SelectClockPath(5), 5);
    EXPECT_EQ(Str(g_values.ClockPath), u"mine\\");
    EXPECT_EQ(SelectClock2Path(5), 5);
    EXPECT_EQ(Str(g_values.Clock2Path), u"other\\");
    // Entry 5 of the preset table stays empty after both folder picks, so neither custom folder
    // was kept there, where the other picker could find it.
    EXPECT_EQ(Str(g_settings.options.ClockPathPresets[5]), u"");
}

TEST_F(UiTest, SamplesShowWhatTheSystemFormats) {
    Build();
    g_values.AppointmentDateFormat[0] = 0;
    EXPECT_EQ(SelectAppointmentDateFormat(PICKER_FIND_STORED), 0);
    EXPECT_TRUE(LabelShown(3, 6));

    // A picture whose output passes the 20-character buffer is an empty sample: the label
    // shows the picture alone.
    ASSERT_EQ(TestPhoneCtl(phone.phone, {"clock", "set", "2026-01-01T12:00:00"}), 0);
    // Ten h and nine spaces are 19 characters, which just fit the setting with the terminator. At
    // twelve o'clock each h prints as "12", so the output would need 29.
    StringCchCopyW(g_values.TimeFormat, 20, u"h h h h h h h h h h");
    EXPECT_EQ(SelectTimeFormat(PICKER_FIND_STORED), 2);
    EXPECT_EQ(Str(g_settings.ui.LastTimeSample), u"");
    EXPECT_TRUE(LabelShown(2, 1));
}

TEST_F(UiTest, OptionLabelsNeverReadPastTheirTable) {
    Build();
    // 9 has no label: the value is still stored, but the label must be empty instead of coming
    // from beyond the table.
    SelectTextSize(9);
    EXPECT_EQ(g_values.TextSize, 9);
    EXPECT_FALSE(LabelShown(6, 8));
    SelectTextSize(2);
    EXPECT_TRUE(LabelShown(6, 8));
    SelectPasswordTime(3);
    EXPECT_EQ(g_values.PasswordTime, 900u);
    EXPECT_TRUE(LabelShown(0, 2));
}

TEST_F(UiTest, TheSleepLabelCountsDownInWords) {
    Build();
    constexpr long long S = 10000000LL;
    struct Case {
        long long left;
        const char16_t* text;
    };
    // Smaller units are dropped, not rounded: 5410 s reads as 1 hour 30 mins, and 61 s as 1 min. A
    // time already past gives an empty text.
    for (const Case& c : {Case{(90 * 60 + 10) * S, u"in 1 hour 30 mins"},
                          Case{(2 * 3600 + 5 * 60) * S, u"in 2 hours 5 mins"},
                          Case{61 * S, u"in 1 min"}, Case{45 * S, u"in 45 s"}, Case{-5 * S, u""}}) {
        WCHAR text[64];
        FormatSleepLeft(c.left, text, 64);
        EXPECT_EQ(Str(text), c.text);
    }
}

TEST_F(UiTest, ASleepTimerWithTheClockSetShowsAndAPastOneClears) {
    Build();
    SYSTEMTIME now{};
    GetLocalTime(&now);
    FILETIME ft{};
    SystemTimeToFileTime(&now, &ft);
    unsigned long long ticks = ((unsigned long long)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
    unsigned long long end = ticks + 90ULL * 60 * 10000000ULL + 10 * 10000000ULL;
    // The setting holds the end time as eight raw bytes in local FILETIME units of 100 ns, hence
    // memcpy and the factor 10000000 for a second.
    memcpy(g_values.SleepTimer, &end, 8);
    UpdateSleepTimerLabel();
    EXPECT_EQ(Row(7, 5).value, 1);
    EXPECT_TRUE(LabelShown(7, 5));
    end = ticks - 10000000ULL;
    memcpy(g_values.SleepTimer, &end, 8);
    UpdateSleepTimerLabel();
    EXPECT_EQ(Row(7, 5).value, 0);
    EXPECT_FALSE(LabelShown(7, 5));
}

} // namespace
