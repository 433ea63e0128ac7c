// The program's own registry watches: a value the browser writes reaches its row, a
// failed registration leaves the later values unwatched, and the end stops them all.
#include "window_fixture.h"

#include "settings_ids.h"
#include "status_bar.h"

#include "kernel/thread.h"
#include "time/time.h"

#include <thread>

void SettingsWindowTest::StopRegistryNotificationsForTest() {
    StopRegistryNotifications();
}

namespace {

bool LabelShown(ItemLocator at) {
    return GetImageSize(g_settings.images.ItemLabels[at.category][at.item]).cx > 0;
}

// Everything posted to the window before this call has been handled when it returns.
bool Drain(HWND window) {
    g_store.BrowseRequestOut = RequestTheme;
    PostMessageW(window, WM_ClearBrowseRequest, 0, 0);
    return PumpUntil([] { return g_store.BrowseRequestOut == BROWSE_REQUEST_NONE; });
}

TEST_F(SettingsWindowTest, AWallpaperTheBrowserWritesReachesItsRowAndTheGifRows) {
    SettingsTable& t = g_settings.table;
    ASSERT_EQ(t.items[5][4].dependsOn, ALWAYS_DISABLED);
    // As the browser answers: the value emptied, then the chosen path.
    std::thread browser([] {
        SetSetting(u"Wallpaper", u"");
        Sleep(100);
        SetSetting(u"Wallpaper", u"\\My Documents\\My Pictures\\a.GIF");
    });
    browser.join();
    ASSERT_TRUE(
        PumpUntil([] { return Str(g_values.Wallpaper) == u"\\My Documents\\My Pictures\\a.GIF"; }));
    EXPECT_TRUE(LabelShown({5, 0}));
    EXPECT_EQ(t.items[5][4].dependsOn, ALWAYS_ENABLED);
    EXPECT_EQ(t.items[5][5].dependsOn, ALWAYS_ENABLED);
}

TEST_F(SettingsWindowTest, AProgramToRunDisablesUnlockToHome) {
    SettingsTable& t = g_settings.table;
    SetSetting(u"UnlockRunEXE", u"\\Windows\\tmail.exe");
    ASSERT_TRUE(PumpUntil([&] { return t.items[11][7].value == 1; }));
    EXPECT_EQ(t.items[11][8].dependsOn, ALWAYS_DISABLED);
    SetSetting(u"UnlockRunEXE", u"");
    ASSERT_TRUE(PumpUntil([&] { return t.items[11][7].value == 0; }));
    EXPECT_EQ(t.items[11][8].dependsOn, ALWAYS_ENABLED);
}

TEST_F(SettingsWindowTest, AFailedRegistrationLeavesTheLaterValuesUnwatched) {
    StopRegistryNotifications();
    ASSERT_EQ(TestPhoneCtl(phone.phone,
                           {"state", "fail-watch", "HKCU\\Software\\Kestrin\\Veyra\\LockSound"}),
              0);
    StartRegistryNotifications();
    const HREGNOTIFY* h = g_settings.ui.RegistryWatchHandles;
    EXPECT_NE(h[0], 0u);
    EXPECT_NE(h[1], 0u);
    EXPECT_EQ(h[2], 0u);
    EXPECT_EQ(h[3], 0u);
    EXPECT_EQ(h[4], 0u);
}

TEST_F(SettingsWindowTest, AfterTheEndAChangePostsNothing) {
    SendMessageW(window, WM_CLOSE, 0, 0);
    for (HREGNOTIFY h : g_settings.ui.RegistryWatchHandles)
        EXPECT_EQ(h, 0u);
    SetSetting(u"Wallpaper", u"\\later.gif");
    ASSERT_TRUE(Drain(window));
    EXPECT_EQ(Str(g_values.Wallpaper), u"");
}

} // namespace
