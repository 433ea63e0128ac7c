// What presses and releases do on the pages: the value steps, the press and repeat
// delays, the tap tolerance, the menu rows and the taps by kind.
#include "input_fixture.h"

#include "settings_input.h"
#include "status_bar.h"

#include "programs.h"

#include "file/folders.h"

#include <atomic>

// Drives the settings pages with pen presses on a clock that the tests move by hand, then checks
// row values, the page state, the highlight and what the browser and service windows received.
// Most tests take the same path: FindKind gives a category and item, OpenPage shows the category,
// RowTop or ShowRow finds the row's top, and Down, Up or Touch acts a few pixels below it. The
// page comes first because a row's top depends on the page shown and its scroll offset.
void SettingsWindowTest::StopRegistryNotificationsForTest() {
    StopRegistryNotifications();
}

namespace {

// Calls the step rule directly, so no page or pen is involved. Kind 2 jumps between 0 and 5, goes
// by ones up to 20 and by fives above it: 19 gives 20, 20 gives 25, and back down 25 gives 20, 20
// gives 19. Kind 12 stops at its maximum, so 55 goes to 60, not 65. Kind 18 wraps between 1 and
// 998, and a held press takes a larger step there: 995 up passes 998 and lands on 1.
TEST(ValueSteps, EachKindStepsByItsOwnRule) {
    struct Case {
        BYTE kind;
        int32_t v, max;
        bool plus, repeat;
        int32_t want;
    };
    const Case cases[] = {
        {2, 5, 60, false, false, 0},     {2, 0, 60, true, false, 5},
        {2, 19, 60, true, false, 20},    {2, 20, 60, true, false, 25},
        {2, 25, 60, false, false, 20},   {2, 20, 60, false, false, 19},
        {2, 60, 60, true, false, 60},    {12, 5, 60, true, false, 10},
        {12, 20, 60, true, false, 30},   {12, 55, 60, true, false, 60},
        {12, 21, 60, false, false, 11},  {12, 6, 60, false, false, 1},
        {14, 6, 100, true, false, 7},    {14, 7, 100, true, false, 14},
        {14, 21, 100, true, false, 30},  {14, 100, 100, true, false, 100},
        {14, 30, 100, false, false, 21}, {14, 14, 100, false, false, 7},
        {18, 1, 998, false, false, 998}, {18, 998, 998, true, false, 1},
        {18, 995, 998, true, true, 1},   {18, 5, 998, false, true, 998},
        {6, 3, 10, true, false, 4},      {6, 10, 10, true, false, 10},
        {6, 0, 10, false, false, 0},     {10, 4, 9, false, false, 3},
        {11, 9, 9, true, false, 9},      {13, 1, 5, true, false, 2},
        {15, 0, 5, false, false, 0},     {17, 2, 3, true, false, 3},
        {3, 2, 2, true, false, 2},       {4, 0, 3, false, false, 0},
        {20, 2, 2, true, false, 2},      {20, 1, 2, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << (int)c.kind << " v " << c.v
                                        << (c.plus ? " +" : " -") << (c.repeat ? " held" : ""));
        EXPECT_EQ(StepItemValue(c.kind, c.v, c.max, c.plus, c.repeat), c.want);
    }
}

class PressTest : public InputTest {};

TEST_F(PressTest, APlusHeldRepeatsFromTheRepeatDelayAndTheReleaseAddsNothing) {
    auto at = FindKind(KindHundredMs);
    ASSERT_GE(at.first, 0);
    OpenPage(at.first);
    SettingsItem& item = Item(at);
    item.value = 0;
    item.maximum = 100;
    const LONG top = RowTop(at.second);
    ASSERT_GT(top, 0);
    // Released before 250 ms: one step, at pen-up.
    Down(PlusX(), top + 2);
    // Part 2 is the plus button; pen-down marks it and leaves the value alone until the release or
    // the repeat delay.
    EXPECT_EQ(item.pressedPart, 2);
    for (int i = 0; i < 3; i++) {
        Advance(60);
        Tick();
    }
    EXPECT_EQ(item.value, 0);
    Up(PlusX(), top + 2);
    EXPECT_EQ(item.value, 1);
    EXPECT_EQ(item.pressedPart, 0);
    // Held 600 ms: a step on every tick from 250 ms, none at pen-up.
    Down(PlusX(), top + 2);
    int steps_before_delay = 0;
    // Ten ticks 60 ms apart: the four up to 240 ms do nothing, the six at 300, 360, 420, 480, 540
    // and 600 ms add one each.
    for (int t = 60; t <= 600; t += 60) {
        Advance(60);
        Tick();
        if (t <= 250) steps_before_delay = item.value - 1;
    }
    EXPECT_EQ(steps_before_delay, 0);
    const int32_t held = item.value;
    EXPECT_EQ(held, 1 + 6) << "ticks at 300 .. 600 ms";
    Up(PlusX(), top + 2);
    EXPECT_EQ(item.value, held);
}

TEST_F(PressTest, ATapNeedsToStayWithinFifteenPixelsAndAnEnabledRow) {
    auto at = FindKind(KindHundredMs);
    OpenPage(at.first);
    SettingsItem& item = Item(at);
    item.value = 2;
    item.maximum = 100;
    const LONG top = RowTop(at.second);
    // The limit is exclusive: 15 px from the press is dropped and 2 stays, 14 px still counts and
    // gives 1.
    Down(MinusX(), top + 2);
    Up(MinusX(), top + 2 + 15);
    EXPECT_EQ(item.value, 2) << "moved 15 px: a drag";
    Down(MinusX(), top + 2);
    Up(MinusX(), top + 2 + 14);
    EXPECT_EQ(item.value, 1);
    // A row whose switch is off takes no touch.
    auto sw = FindKind(KindSwitch);
    for (int c = 0; c < CATEGORY_COUNT; c++)
        for (int i = 0; i < g_settings.table.categories[c].count; i++) {
            SettingsItem& r = Row(c, i);
            if (r.dependsOn == ALWAYS_ENABLED || r.dependsOn == ALWAYS_DISABLED) continue;
            if (r.kind != KindSwitch) continue;
            sw = {c, i};
        }
    ASSERT_GE(sw.first, 0);
    OpenPage(sw.first);
    // dependsOn counts from 1 within the category, so 1 means item 0; turning that parent off
    // disables the row.
    SettingsItem& parent = Row(sw.first, Item(sw).dependsOn - 1);
    parent.value = 0;
    EXPECT_EQ(RowTop(sw.second), -1);
    const int32_t before = Item(sw).value;
    g_settings.ui.CurrentCategory = (BYTE)sw.first;
    // A disabled row is left out of the touch walk and has no top to ask for, so its place is
    // added up by hand: the scaled 45 px start plus the height of each row before it, headers
    // having their own height.
    LONG y = ScaleForDpi(45);
    for (int i = 0; i < sw.second; i++)
        y += Row(sw.first, i).kind == KindHeader ? g_settings.ui.HeaderRowHeight
                                                 : g_settings.ui.RowHeight;
    Down(g_settings.ui.OnOffX + 2, y + 2);
    Up(g_settings.ui.OnOffX + 2, y + 2);
    EXPECT_EQ(Item(sw).value, before);
}

TEST_F(PressTest, AMenuRowOpensOnlyAfterAPressLongerThanATenthOfASecond) {
    PageUiState& ui = g_settings.ui;
    const LONG x = 200;
    Touch(x, MenuRowY(0), 100);
    EXPECT_EQ(ui.PageState, State_Menu);
    EXPECT_EQ(ui.HighlightedRow, NO_ROW);
    // Less than a row above row 0 still counts as row 0 (the division truncates).
    Touch(x, ScaleForDpi(40) - ui.RowHeight + 2, 150, true);
    EXPECT_EQ(ui.PageState, State_Settings);
    EXPECT_EQ(ui.CurrentCategory, 0);
    EXPECT_EQ(ui.ScrollOffset, 0);
}

TEST_F(PressTest, TheLanguageRowWithoutItsPackTellsTheUser) {
    PageUiState& ui = g_settings.ui;
    std::remove((InstallFolder(phone.phone) + "/VeyraLanguagePack.zip").c_str());
    ui.ScrollOffset = 0;
    // The message box holds up Touch until it is answered, so a second thread waits for a box
    // naming the pack and presses ok. The box's id is the text before the first space or tab of
    // the listing.
    std::thread answer([&] {
        std::string boxes;
        if (WaitFor([&] {
                TestPhoneCtl(phone.phone, {"msgbox"}, &boxes);
                return boxes.find("VeyraLanguagePack.zip") != std::string::npos;
            }))
            TestPhoneCtl(phone.phone,
                         {"msgbox", "answer", boxes.substr(0, boxes.find_first_of(" \t")), "ok"});
    });
    Touch(200, MenuRowY(LanguageCategoryNumber - 1), 150);
    answer.join();
    EXPECT_EQ(ui.PageState, State_Menu);
    EXPECT_TRUE(g_settings.images.List.items.empty()) << "no list built";
}

TEST_F(PressTest, SubPageAndBrowseRowsWaitForTheirPressDelay) {
    PageUiState& ui = g_settings.ui;
    auto pw = FindKind(KindPassword);
    ASSERT_GE(pw.first, 0);
    OpenPage(pw.first);
    const LONG top = RowTop(pw.second);
    ASSERT_GT(top, 0);
    Touch(100, top + 5, 100);
    EXPECT_EQ(ui.PageState, State_Settings);
    EXPECT_EQ(g_settings.images.SpecialPageImage.width, 0);
    Touch(100, top + 5, 150, true);
    EXPECT_EQ(ui.PageState, State_Password);
    EXPECT_EQ(g_settings.images.SpecialPageImage.width, ui.ScreenWidth) << "the keypad loaded";
}

TEST_F(PressTest, TheLockSoundSwitchAsksTheBrowserAndClearsItsPath) {
    PageUiState& ui = g_settings.ui;
    browser = Recorder(BROWSER_WINDOW);
    auto at = FindKind(KindLockSound);
    ASSERT_GE(at.first, 0);
    OpenPage(at.first);
    SettingsItem& item = Item(at);
    item.value = 0;
    const LONG top = RowTop(at.second);
    ASSERT_GT(top, 0);
    Touch(100, top + 5, 150);
    PumpUntil([&] { return !SeenBy(browser, WM_BrowseMode).empty(); });
    auto asked = SeenBy(browser, WM_BrowseMode);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].w, (WPARAM)RequestLockSound);
    EXPECT_EQ(item.value, 0) << "off until a file comes back";
    EXPECT_EQ(ui.HighlightedRow, at.second) << "kept while the browser comes up";
    // Plays the browser's part: a file was chosen, its path is stored and the switch is on. The
    // next tap must turn it off and empty the path.
    SetSetting(u"LockSound", u"\\Windows\\a.wav");
    item.value = 1;
    Touch(100, top + 5, 150);
    // The buffer starts with a character so that a read which wrote nothing could not pass for the
    // empty path.
    WCHAR path[MAX_PATH] = {u'x'};
    RegistryGetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"LockSound", path, MAX_PATH);
    EXPECT_EQ(Str(path), u"");
    EXPECT_EQ(item.value, 0);
    DestroyWindow(browser);
}

TEST_F(PressTest, OnlyTheHapticSwitchVibratesAndTakesTheLedRow) {
    SettingsTable& t = g_settings.table;
    SettingsItem* haptic = LocatedItem(t, t.HapticFeedbackItem);
    SettingsItem* led = LocatedItem(t, t.VibrationLedItem);
    ASSERT_TRUE(haptic && led);
    OpenPage(t.HapticFeedbackItem.category);
    // The LED row holds 1 while the live value is 0, so the 1 expected later shows that turning
    // haptic on took the row's value over.
    led->value = 1;
    g_values.VibrationLED = 0;
    haptic->value = 0;
    const LONG top = RowTop(t.HapticFeedbackItem.item);
    ASSERT_GT(top, 0);
    std::string leds;
    // The release vibrates on the frozen clock, which steps until it is done.
    Down(g_settings.ui.OnOffX + 2, top + 2);
    Advance(50);
    std::atomic<bool> done{false};
    // SettingsPenUp does not return until the vibration has run its time, and time moves just when
    // the test moves it. The release therefore runs on its own thread while this one advances 5 ms
    // at a time until done is set; called here, it would wait forever.
    std::thread release([&] {
        SettingsPenUp(g_settings.ui.OnOffX + 2, top + 2);
        done = true;
    });
    while (!done)
        Advance(5);
    release.join();
    EXPECT_EQ(haptic->value, 1);
    EXPECT_EQ(g_values.VibrationLED, 1);
    TestPhoneCtl(phone.phone, {"leds"}, &leds);
    unsigned on = 0, off = 0;
    // Each line of the log starts with a time, then the LED's number and its state, so off minus
    // on is how long LED 1 ran.
    ASSERT_EQ(sscanf(leds.c_str(), "%u 1 on\n%u 1 off", &on, &off), 2) << leds;
    EXPECT_GE(off - on, 150u); // the clock may step while the LED goes on
    // Any other switch flips silently.
    for (int i = 0; i < g_settings.table.categories[0].count; i++) {
        SettingsItem& other = Row(0, i);
        if (other.kind != KindSwitch || other.dependsOn != ALWAYS_ENABLED) continue;
        OpenPage(0);
        const int32_t before = other.value;
        Touch(g_settings.ui.OnOffX + 2, RowTop(i) + 2, 50, true);
        EXPECT_EQ(other.value, 1 - before);
        break;
    }
    std::string after;
    TestPhoneCtl(phone.phone, {"leds"}, &after);
    EXPECT_EQ(after, leds);
}

TEST_F(PressTest, TheSleepTimerRowCancelsARunningTimer) {
    SettingsTable& t = g_settings.table;
    auto at = FindKind(KindSleepTimer);
    ASSERT_GE(at.first, 0);
    OpenPage(at.first);
    // A row value of 1 and a nonzero SleepTimer[0] make the timer count as running, the case in
    // which a tap cancels it rather than opening the page.
    Item(at).value = 1;
    g_values.SleepTimer[0] = 7;
    const LONG top = RowTop(at.second);
    Touch(100, top + 5, 150);
    EXPECT_EQ(Item(at).value, 0);
    EXPECT_EQ(g_values.SleepTimer[0], 0);
    ASSERT_TRUE(PumpUntil([&] { return !SeenBy(service, WM_ADD_SLEEPTIMER).empty(); }));
    EXPECT_EQ(g_settings.ui.PageState, State_Settings) << "the page is not opened";
    EXPECT_EQ(g_settings.images.SpecialPageImage.width, 0);
    (void)t;
}

// Scrolls the page until the item's row lies wholly above the bottom bar; its top, or -1.
LONG ShowRow(int item) {
    PageUiState& ui = g_settings.ui;
    // ScrollMin is zero or negative, so the offset moves down from 0 by one row height at a time.
    // The offset that works stays set in ui, which is what makes the returned top valid for the
    // tap that follows.
    for (LONG offset = 0; offset >= ui.ScrollMin; offset -= ui.RowHeight) {
        ui.ScrollOffset = offset;
        LONG top = -1;
        // The walk ends at the wanted item; a row it does not reach, such as a disabled one,
        // leaves top at -1.
        WalkTouchRows([&](int i, LONG y) {
            if (i == item) top = y;
            return i == item;
        });
        // A row partly under the bottom bar is refused, since a tap on it could land on a bar
        // button.
        if (top > 0 && top + ui.RowHeight < ui.BottomBarTop) return top;
    }
    return -1;
}

TEST_F(PressTest, EachBrowseRowAsksTheRunningBrowserAndKeepsItsHighlightASecond) {
    PageUiState& ui = g_settings.ui;
    browser = Recorder(BROWSER_WINDOW);
    WCHAR programs[MAX_PATH] = {};
    ASSERT_TRUE(SHGetSpecialFolderPath(0, programs, CSIDL_PROGRAM_FILES, FALSE));
    struct Case {
        BYTE kind;
        BrowseRequest request;
        std::u16string path;
    };
    const Case cases[] = {
        {KindWallpaper, RequestWallpaper, Str(g_values.Wallpaper)},
        {KindWallpaperL, RequestWallpaperL, Str(g_values.WallpaperL)},
        {KindLockSound, RequestLockSound, u"\\Program Files\\Veyra\\*.wav"},
        {KindUnlockSound, RequestUnlockSound, u"\\Program Files\\Veyra\\*.wav"},
        {KindUnlockRunExe, RequestUnlockRunExe, Str(programs) + u"\\*.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << (int)c.kind);
        auto at = FindKind(c.kind);
        ASSERT_GE(at.first, 0);
        OpenPage(at.first);
        // A row that depends on a switch takes no touch while the switch is off, so the whole page
        // is made independent.
        for (int i = 0; i < g_settings.table.categories[at.first].count; i++)
            Row(at.first, i).dependsOn = ALWAYS_ENABLED;
        Item(at).value = 0;
        const LONG top = ShowRow(at.second);
        ASSERT_GT(top, 0);
        // The record is emptied for each case, so the count of one below belongs to this tap
        // alone.
        SeenMessages().clear();
        g_store.BrowserLaunched = 0;
        Touch(100, top + 5, 150);
        ASSERT_TRUE(PumpUntil([&] { return !SeenBy(browser, WM_BrowseMode).empty(); }));
        auto asked = SeenBy(browser, WM_BrowseMode);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].w, (WPARAM)c.request);
        WCHAR path[MAX_PATH] = {};
        ASSERT_TRUE(BrowseRequestPath(c.request, path));
        EXPECT_EQ(Str(path), c.path);
        EXPECT_EQ(Item(at).value, 0) << "nothing chosen yet";
        EXPECT_EQ(ui.HighlightedRow, at.second);
        // 999 ms, then 1 more, puts the edge at exactly 1000 ms. Messages are pumped at 999 so
        // that a timer due too early would show.
        Advance(999);
        PumpMessages();
        EXPECT_EQ(ui.HighlightedRow, at.second) << "still within the second";
        Advance(1);
        EXPECT_TRUE(PumpUntil([&] { return ui.HighlightedRow == NO_ROW; }));
    }
    std::string processes;
    TestPhoneCtl(phone.phone, {"processes"}, &processes);
    EXPECT_EQ(processes.find("VeyraC.exe"), std::string::npos) << "no second browser";
    DestroyWindow(browser);
}

TEST_F(PressTest, TheExceptionsPageGivesTheSettingsPageItsOwnRangeBack) {
    PageUiState& ui = g_settings.ui;
    auto at = FindKind(KindExceptions);
    ASSERT_GE(at.first, 0);
    OpenPage(at.first);
    // Taken before the exceptions page opens, because that page sets a range of its own in the
    // same fields.
    const LONG min = ui.ScrollMin, margin = ui.OverscrollMargin, range = ui.ScrollBarRange,
               length = ui.ScrollBarLength;
    ASSERT_NE(min, ui.MenuScrollMin) << "the page's range must differ from the menu's";
    const LONG top = ShowRow(at.second);
    ASSERT_GT(top, 0);
    Touch(100, top + 5, 150, true);
    ASSERT_EQ(ui.PageState, State_Exception);
    const SIZE back = GetImageSize(g_settings.images.BarButtonImages[0]);
    Touch(ui.BackButtonX + back.cx / 2, ui.BottomBarTop + ScaleForDpi(20), 50, true);
    ASSERT_EQ(ui.PageState, State_Settings);
    EXPECT_EQ(ui.ScrollMin, min);
    EXPECT_EQ(ui.OverscrollMargin, margin);
    EXPECT_EQ(ui.ScrollBarRange, range);
    EXPECT_EQ(ui.ScrollBarLength, length);
    EXPECT_EQ(ui.ScrollOffset, 0);
}

} // namespace
