// The browser asked or started, with the paths the requests pass.
#include "store_phone.h"

#include "programs.h"

#include "registry/state.h"
#include "test_messages.h"

namespace {

std::vector<WindowMessageSeen> g_seen;

LRESULT CALLBACK Recorder(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_BrowseMode) g_seen.push_back({w, msg, wp, lp});
    return DefWindowProcW(w, msg, wp, lp);
}

using Programs = StorePhone;

TEST_F(Programs, ARunningBrowserGetsTheRequestOnly) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Recorder;
    wc.lpszClassName = BROWSER_WINDOW;
    RegisterClassW(&wc);
    HWND browser = CreateWindowExW(0, BROWSER_WINDOW, BROWSER_WINDOW, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    ASSERT_NE(browser, (HWND)0);
    g_seen.clear();
    StartBrowser(u"\\Program Files\\Veyra\\*.wav", RequestUnlockSound);
    ASSERT_TRUE(WaitFor([] {
        PumpMessages();
        return !g_seen.empty();
    }));
    EXPECT_EQ(g_seen[0].w, (WPARAM)RequestUnlockSound);
    EXPECT_EQ(g_seen[0].l, 0);
    EXPECT_EQ(g_store.BrowserLaunched, 1);
    EXPECT_EQ(Ctl({"started"}), "");
    DestroyWindow(browser);
}

TEST_F(Programs, ANewBrowserGetsThePathOfTheRequest) {
    struct Row {
        BrowseRequest request;
        const char* parameters;
    } rows[] = {
        {RequestWallpaper, "\\Program Files\\Veyra\\gfx\\wallpaper.jpg"},
        {RequestWallpaperL, "\\Program Files\\Veyra\\gfx\\wallpaperL.jpg"},
        {RequestLockSound, "\\Program Files\\Veyra\\*.wav"},
        {RequestTheme, "\\Program Files\\Veyra\\*.veyra"},
        {RequestUnlockRunExe, "\\Program Files\\*.exe"},
        {RequestExceptionExe, "\\Program Files\\*.exec"},
    };
    PutText(u"TempExceptionEXE", u"old.exe");
    for (const Row& r : rows) {
        RequestBrowser(r.request);
        std::string started = Ctl({"started"});
        std::string want = "\\Program Files\\Veyra\\veyrac.exe";
        EXPECT_NE(started.find(want), std::string::npos) << started;
        EXPECT_NE(started.find(r.parameters), std::string::npos)
            << (int)r.request << ": " << started;
    }
    WCHAR temp[MAX_PATH] = {u'x'};
    RegistryGetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"TempExceptionEXE", temp, MAX_PATH);
    EXPECT_EQ(std::u16string(temp), u"");
}

} // namespace
