// The settings window's routing: each message to its step and fields, the browser's
// answers only while asked for, rotations, timers and the way out.
#include "window_fixture.h"

#include "keep_awake.h"
#include "settings_ids.h"
#include "status_bar.h"

#include "common/scale.h"
#include "store_reset.h"
#include "store_tasks.h"

#include "file/files.h"
#include "kernel/handle.h"
#include "registry/registry.h"
#include "registry/state.h"

// Sends messages to the settings window itself and checks the state, pictures and registry values
// they leave behind. Send has the message handled before it returns, while posted messages, and
// those meant for the browser and service windows, need PumpUntil or PumpMessages before they can
// be checked. The tests work on the program's globals, so they first set the fields a message
// reads, often to a value that the right step must change, such as a ButtonBarTop of -1 or an
// emptied picture.
void SettingsWindowTest::StopRegistryNotificationsForTest() {
    StopRegistryNotifications();
}

namespace {

TEST_F(SettingsWindowTest, ServiceBroadcastsReachTheStatusState) {
    PageUiState& ui = g_settings.ui;
    struct Case {
        UINT msg;
        WPARAM w;
        int slot; // StatusIcons slot, or -1
        BYTE code;
    };
    // Bluetooth and Wi-Fi use opposite numbers: 1 sets the Bluetooth slot and 2 clears it, while 2
    // sets the Wi-Fi slot and 1 clears it. The three headphone messages share slot 3, so the
    // latest one decides its code. For the connection count, 2 gives code 7 and 0 clears the slot.
    const Case cases[] = {
        {WM_CHANGE_SN_BLUETOOTH, 1, 1, 4},      {WM_CHANGE_SN_BLUETOOTH, 2, 1, 0},
        {WM_CHANGE_SN_WIFI, 2, 2, 5},           {WM_CHANGE_SN_WIFI, 1, 2, 0},
        {WM_CHANGE_BT_HEADPHONE, 3, 3, 8},      {WM_CHANGE_BT_MSHEADPHONE, 0x10, 3, 8},
        {WM_CHANGE_BT_MSHEADPHONE, 0x14, 3, 9}, {WM_CHANGE_BT_MSHEADPHONE, 0, 3, 0},
        {WM_CHANGE_HEADPHONE, 1, 3, 6},         {WM_CHANGE_CONNECTIONSCOUNT, 2, 4, 7},
        {WM_CHANGE_CONNECTIONSCOUNT, 0, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.msg << " " << c.w);
        ui.RedrawPending = 0;
        EXPECT_EQ(Send(c.msg, c.w), 0);
        EXPECT_EQ(ui.StatusIcons[c.slot], c.code);
        EXPECT_EQ(ui.RedrawPending, 1);
    }
    // Both values carry bits above the low byte: a level of 0x155 is kept as 0x55 and 0x101 as 1,
    // so the higher bits must not reach the fields.
    Send(WM_UpdateBattery, 0x155, 0x101);
    EXPECT_EQ(ui.BatteryLevel, 0x55);
    EXPECT_EQ(ui.OnExternalPower, 1);
    Send(WM_CHANGE_SN_PHONESIGNALSTRENGTH, 60);
    EXPECT_EQ(ui.SignalBars, 3);
    Send(WM_CHANGE_CELLSYSTEMCONNECTED, 0x103);
    EXPECT_EQ(ui.DataClass, 3);
    // +0x2B is the landscape wallpaper's watch, +0x2C the connection count.
    ui.StatusIcons[4] = 0;
    Send(WM_WatchWallpaperL);
    EXPECT_EQ(ui.StatusIcons[4], 0);
    Send(WM_CHANGE_CONNECTIONSCOUNT, 1);
    EXPECT_EQ(ui.StatusIcons[4], 7);
}

// A theme answer starts a load (the job's state), an exception answer adds the program.
TEST_F(SettingsWindowTest, BrowserAnswersCountOnlyWhileTheirRequestIsOut) {
    BYTE& out = g_store.BrowseRequestOut;
    ThemeJob& job = g_theme_job;
    GetExeDirectory();
    HANDLE f =
        CreateFileW(u"\\My Documents\\t.veyra", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, 0);
    CloseHandle(f);
    RegistrySetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"LoadTheme", u"\\My Documents\\t.veyra");
    auto pick = [](LPCWSTR program) {
        RegistrySetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"TempExceptionEXE", program);
    };
    pick(u"a.exe");
    // No request is out, so both answers are dropped although a theme path and a program are
    // waiting in the registry.
    Send(WM_BrowseMode, 0);
    Send(WM_ExceptionChosen, 0);
    EXPECT_EQ(job.ThemeJobState, ThemeIdle);
    EXPECT_TRUE(ExceptionRows().empty());

    out = RequestTheme;
    Send(WM_ExceptionChosen, 0);
    EXPECT_TRUE(ExceptionRows().empty());
    Send(WM_BrowseMode, 0);
    EXPECT_EQ(job.ThemeJobState, ThemeLoading);
    EXPECT_EQ(out, BROWSE_REQUEST_NONE);
    // Set back to idle by hand, so a second load would be noticed. The first answer used the
    // request up, and the repeat must do nothing.
    job.ThemeJobState = ThemeIdle;
    Send(WM_BrowseMode, 0);
    EXPECT_EQ(job.ThemeJobState, ThemeIdle);

    // The slots are created as the service would; the page reads them back.
    for (int i = 0; i < 3; i++) {
        WCHAR name[16];
        ExceptionValueName(i, name, 16);
        HKEY key = 0;
        RegCreateKeyExW(HKEY_CURRENT_USER, SETTINGS_EXCEPTIONS_KEY, 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr);
        RegSetValueExW(key, name, 0, REG_SZ, (const BYTE*)u"", 0);
        RegCloseKey(key);
    }
    out = RequestExceptionExe;
    // An exception answer leaves its request out, unlike a theme answer, so b.exe can follow
    // a.exe. The theme answer sent after them is ignored.
    Send(WM_ExceptionChosen, 0);
    pick(u"b.exe");
    Send(WM_ExceptionChosen, 0);
    Send(WM_BrowseMode, 0);
    EXPECT_EQ(ExceptionRows(), (std::vector<std::u16string>{u"a.exe", u"b.exe"}));
    EXPECT_EQ(job.ThemeJobState, ThemeIdle);

    // The focus coming back drops the request once what was posted before is read.
    pick(u"c.exe");
    // The queue holds c.exe's answer ahead of the step that drops the request, and the second
    // answer behind it. So c.exe becomes the third row, and the late answer finds no request and
    // adds nothing.
    PostMessageW(window, WM_ExceptionChosen, 0, 0);
    Send(WM_SETFOCUS);
    PostMessageW(window, WM_ExceptionChosen, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return out == BROWSE_REQUEST_NONE; }));
    pick(u"d.exe");
    PumpMessages();
    EXPECT_EQ(ExceptionRows().size(), 3u);
}

TEST_F(SettingsWindowTest, ARotationRebuildsThePageShown) {
    PageUiState& ui = g_settings.ui;
    PageImages& im = g_settings.images;
    const LONG laid_out = ui.ScreenHeight - ScaleForDpi(50);
    ui.ButtonBarTop = -1; // set again only by a new layout
    Send(WM_SIZE);
    EXPECT_EQ(ui.ButtonBarTop, -1) << "not before the slide-in";
    ui.UiReady = 1;
    // With the stored angle equal to the screen's, the message brings no rotation and the layout
    // is left alone.
    ui.DeviceOrientation = GetScreenAngle();
    Send(WM_SIZE);
    EXPECT_EQ(ui.ButtonBarTop, -1) << "same angle";

    struct Case {
        BYTE state, category;
        Image* built; // the background it builds, or null
        BYTE after;
    };
    // The keypad and the sleep timer page do not stay open: both go back to the settings page of
    // their category. The theme and list pages remain.
    const Case cases[] = {
        {State_Menu, 0, nullptr, State_Menu},
        {State_Settings, 3, &im.PageBackground, State_Settings},
        {State_Password, 0, &im.PageBackground, State_Settings},
        {State_SleepTimer, 7, &im.PageBackground, State_Settings},
        {State_Theme, 9, &im.SpecialPageImage, State_Theme},
        // The list pages are built for real: their rows are there again.
        {State_Language, 10, nullptr, State_Language},
        {State_Exception, 12, nullptr, State_Exception},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((int)c.state);
        // Emptied pictures and list make a later width or row count proof that this very message
        // built them.
        ResetImage(im.MenuBackground, FALSE);
        ResetImage(im.PageBackground, FALSE);
        im.List.items.clear();
        ui.ButtonBarTop = -1;
        // Stores an angle that differs from the real one, 1 when the screen is at 0 and 0
        // otherwise, so that WM_SIZE counts as a rotation.
        ui.DeviceOrientation = (BYTE)(GetScreenAngle() == 0 ? 1 : 0);
        ui.PageState = c.state;
        ui.CurrentCategory = c.category;
        ui.ScrollOffset = -40;
        Send(WM_SIZE);
        EXPECT_EQ(ui.ButtonBarTop, laid_out);
        EXPECT_GT(im.MenuBackground.width, 0); // the menu is always built again
        if (c.state == State_Language) {
            EXPECT_EQ(im.List.items.size(), (size_t)LANGUAGE_COUNT);
        }
        if (c.built) {
            EXPECT_GT(c.built->width, 0);
        }
        EXPECT_EQ(ui.PageState, c.after);
        EXPECT_EQ(ui.ScrollOffset, 0);
        EXPECT_EQ(ui.DeviceOrientation, GetScreenAngle());
    }
}

TEST_F(SettingsWindowTest, TimersRunTheirSteps) {
    PageUiState& ui = g_settings.ui;
    ui.HighlightedRow = 3;
    Send(WM_TIMER, SettingsTimerHighlight);
    EXPECT_EQ(ui.HighlightedRow, NO_ROW);
    // The done steps of failed jobs: progress back to 0, the program stays.
    g_theme_job.SaveFailed = g_theme_job.LoadFailed = 1;
    g_theme_job.ThemeProgress = 50.0;
    Send(WM_TIMER, SettingsTimerSaveDone);
    EXPECT_EQ(g_theme_job.ThemeProgress, 0.0);
    g_theme_job.ThemeProgress = 50.0;
    Send(WM_TIMER, SettingsTimerLoadDone);
    EXPECT_EQ(g_theme_job.ThemeProgress, 0.0);
    EXPECT_TRUE(IsWindow(window));
    // The tick runs what the workers handed over first, then draws a frame while a redraw
    // is pending (the status bar at the top).
    PostKeepAwake(true);
    WORD& corner = LogicalPixel(g_settings.display, 0, 0);
    // With no redraw pending the tick must still empty the task queue but leave the marked pixel;
    // with one pending the frame paints over the mark.
    ui.RedrawPending = 0;
    corner = 0x1234;
    Send(WM_TIMER, SettingsTimerTick);
    EXPECT_EQ(PendingStoreUiTasks(), 0u);
    EXPECT_EQ(corner, 0x1234);
    ui.RedrawPending = 1;
    Send(WM_TIMER, SettingsTimerTick);
    EXPECT_NE(corner, 0x1234);
    // The slide-in draws the page shown (the keypad's grid at the bottom), once.
    ASSERT_TRUE(LoadKeypadGraphics());
    ui.PageState = State_Password;
    const LONG key_x = ui.ScreenWidth / 2, key_y = ui.ScreenHeight - 2;
    // Pixels lie row by row, so the index is y times the width plus x. The screen gets the
    // inverted value, which cannot equal the picture's, so a match shows that the slide drew
    // there; inverted again, it must stay.
    const WORD key = g_settings.images.SpecialPageImage.pixels[key_y * ui.ScreenWidth + key_x];
    LogicalPixel(g_settings.display, key_x, key_y) = (WORD)~key;
    Send(WM_TIMER, SettingsTimerStarting);
    EXPECT_EQ(ui.UiReady, 1);
    EXPECT_EQ(LogicalPixel(g_settings.display, key_x, key_y), key);
    LogicalPixel(g_settings.display, key_x, key_y) = (WORD)~key;
    Send(WM_TIMER, SettingsTimerStarting);
    EXPECT_EQ(LogicalPixel(g_settings.display, key_x, key_y), (WORD)~key) << "the slide runs once";
    Send(WM_TIMER, SettingsTimerTaskBar);
    // A result of 1 tells Windows that the background needs no further erasing.
    EXPECT_EQ(Send(WM_ERASEBKGND), 1);
    Send(WM_TIMER, SettingsTimerQuit);
    ASSERT_TRUE(PumpUntil([&] { return !SeenBy(service, WM_RemoveClient).empty(); }));
}

TEST_F(SettingsWindowTest, TheCallerIdNoticeOnlyAfterTurningItOff) {
    struct Case {
        BYTE at_load, at_save;
        bool notice;
    };
    // The notice needs a caller id that was 1 at load and 0 at save. Staying on, being off from
    // the start, or not having been saved gives no box.
    for (const Case& c : {Case{1, 0, true}, Case{1, 1, false}, Case{0, 0, false},
                          Case{1, CALLER_ID_NOT_SAVED, false}}) {
        SCOPED_TRACE(testing::Message() << (int)c.at_load << " " << (int)c.at_save);
        g_store.CallerIdAtLoad = c.at_load;
        g_store.CallerIdAtSave = c.at_save;
        std::string boxes;
        if (!c.notice) {
            // No box: FinishAndQuit returns at once, and nothing is left open.
            FinishAndQuit();
            TestPhoneCtl(phone.phone, {"msgbox"}, &boxes);
            EXPECT_EQ(boxes.find("CallerID"), std::string::npos);
        } else {
            // The box keeps FinishAndQuit from returning, so it runs on a thread of its own while
            // this one finds the box and answers it by the id at the start of its listing.
            std::thread quit([&] { FinishAndQuit(); });
            EXPECT_TRUE(WaitFor([&] {
                TestPhoneCtl(phone.phone, {"msgbox"}, &boxes);
                return boxes.find("CallerID") != std::string::npos;
            }));
            std::string id = boxes.substr(0, boxes.find_first_of(" \t"));
            TestPhoneCtl(phone.phone, {"msgbox", "answer", id, "ok"});
            quit.join();
        }
        EXPECT_EQ(g_settings.ui.Quitting, 1);
    }
}

TEST_F(SettingsWindowTest, CloseRestoresTheResetPathsAndLetsTheOthersGo) {
    // A pending reset keeps the lock sound's path in g_store, and closing must write it back to
    // the registry.
    g_store.ResetPending = true;
    StringCchCopyW(g_store.ResetLockSound, MAX_PATH, u"\\lock.wav");
    browser = Recorder(BROWSER_WINDOW);
    EXPECT_EQ(Send(WM_CLOSE), 0);
    PumpUntil([&] { return !SeenBy(browser, WM_CLOSE).empty(); });
    WCHAR path[MAX_PATH] = {};
    RegistryGetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"LockSound", path, MAX_PATH);
    EXPECT_EQ(Str(path), u"\\lock.wav");
    auto remove = SeenBy(service, WM_RemoveClient);
    ASSERT_EQ(remove.size(), 1u);
    EXPECT_EQ(remove[0].w, (WPARAM)window);
    ASSERT_EQ(SeenBy(browser, WM_CLOSE).size(), 1u);
    EXPECT_EQ(SeenBy(browser, WM_CLOSE)[0].w, 0u);
    DestroyWindow(browser);
}

} // namespace
