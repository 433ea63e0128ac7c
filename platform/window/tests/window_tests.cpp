// Windows in one program: creation, the records the phone keeps, z-order, activation,
// destruction and the system's own windows.
#include "window/window.h"

#include "base/errors.h"
#include "ipc/link.h"
#include "peer_protocol.h"
#include "test_phone.h"
#include "window_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// What CreateProc has recorded since the last reset. Class and title are copied into strings,
// because the pointers in CREATESTRUCTW are good only while WM_CREATE is being handled.
struct CreateSeen {
    int creates = 0, destroys = 0;
    void* param = nullptr;
    std::u16string cls, title;
    int cx = 0;
};
CreateSeen g_create;
// CreateProc's answer to WM_CREATE. -1 refuses the window, so a test that changes it must put back
// 0, or later windows made with this procedure would fail too.
LRESULT g_create_result = 0;

LRESULT CALLBACK CreateProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_CREATE) {
        auto* cs = (CREATESTRUCTW*)l;
        g_create.creates++;
        g_create.param = cs->lpCreateParams;
        g_create.cls = cs->lpszClass;
        g_create.title = cs->lpszName;
        g_create.cx = cs->cx;
        return g_create_result;
    }
    if (msg == WM_DESTROY) g_create.destroys++;
    return DefWindowProcW(hwnd, msg, w, l);
}

// Can be called again for a name already registered: RegisterClassW then fails, the result is
// ignored and the first registration stays in force.
void RegisterOnce(const char16_t* name, WNDPROC proc) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    RegisterClassW(&wc);
}

// Registers PropClass but creates by a different spelling, so each use also relies on class names
// matching without case. The size is fixed at 50 by 40, which the rectangle checks count on.
HWND Make(const char16_t* title, DWORD style = WS_POPUP, HWND parent = 0, int x = 0, int y = 0) {
    RegisterOnce(u"PropClass", CreateProc);
    return CreateWindowExW(0, u"propclass", title, style, x, y, 50, 40, parent, 0, 0, nullptr);
}

// Top-level windows in z-order, front first, as EnumWindows visits them.
std::vector<HWND> TopLevel() {
    std::vector<HWND> out;
    EnumWindows(
        [](HWND h, LPARAM l) -> BOOL {
            ((std::vector<HWND>*)l)->push_back(h);
            return TRUE;
        },
        (LPARAM)&out);
    return out;
}

// Gives v.size() for a window that is not in the list, which makes it compare as behind those that
// are.
size_t Position(const std::vector<HWND>& v, HWND h) {
    return std::find(v.begin(), v.end(), h) - v.begin();
}

TEST(Windows, ClassesAreTheProgramsOwn) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = CreateProc;
    wc.lpszClassName = u"OnlyOnce";
    EXPECT_NE(RegisterClassW(&wc), 0);
    wc.lpszClassName = u"ONLYONCE";
    EXPECT_EQ(RegisterClassW(&wc), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CLASS_ALREADY_EXISTS);
    EXPECT_TRUE(UnregisterClassW(u"onlyonce", 0));
    EXPECT_EQ(CreateWindowExW(0, u"OnlyOnce", u"", 0, 0, 0, 1, 1, 0, 0, 0, nullptr), 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CLASS_DOES_NOT_EXIST);
    // The name is free again by now, so the missing procedure is the reason for this refusal.
    wc.lpfnWndProc = nullptr;
    EXPECT_EQ(RegisterClassW(&wc), 0);
    EXPECT_EQ(RegisterClassW(nullptr), 0);
}

TEST(Windows, WithoutAPhoneCallsFail) {
    LinkSetDeviceFolder("");
    EXPECT_EQ(Make(u"none"), 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_DEVICE_NOT_CONNECTED);
    EXPECT_FALSE(PostMessageW(0x100, WM_USER, 0, 0));
    MSG m;
    EXPECT_EQ(GetMessageW(&m, 0, 0, 0), FALSE); // a loop ends instead of spinning
    EXPECT_FALSE(PeekMessageW(&m, 0, 0, 0, PM_REMOVE));
}

TEST(Windows, CreateDeliversWmCreateAndHonoursMinusOne) {
    ScopedTestPhone p;
    ASSERT_TRUE(PhoneReady(p));
    // The record is shared between tests, so the counts below start from zero only because of this
    // reset.
    g_create = {};
    int marker = 0;
    RegisterOnce(u"PropClass", CreateProc);
    HWND h = CreateWindowExW(0, u"PROPCLASS", u"Made", WS_POPUP, 1, 2, 30, 40, 0, 0, 0, &marker);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(g_create.creates, 1);
    EXPECT_EQ(g_create.param, &marker);
    EXPECT_EQ(g_create.cls, u"PropClass"); // the registered spelling
    EXPECT_EQ(g_create.title, u"Made");
    EXPECT_EQ(g_create.cx, 30);
    EXPECT_EQ(FindWindowW(u"PropClass", u"Made"), h);

    // The refused window still gets WM_DESTROY, which is the single destroy counted: the first
    // window h is alive at that point. Make returns 0 and the title can no longer be found.
    g_create_result = -1;
    EXPECT_EQ(Make(u"Refused"), 0u);
    g_create_result = 0;
    EXPECT_EQ(g_create.destroys, 1);
    EXPECT_EQ(FindWindowW(nullptr, u"Refused"), 0u);
}

TEST(Windows, RecordsReadBackAsWritten) {
    ScopedTestPhone p;
    ASSERT_TRUE(PhoneReady(p));
    HWND h = Make(u"Prop Title", WS_POPUP | WS_DISABLED, 0, 10, 20);
    ASSERT_NE(h, 0u);
    EXPECT_FALSE(IsWindowVisible(h));
    EXPECT_FALSE(IsWindowEnabled(h));
    EXPECT_TRUE(EnableWindow(h, TRUE)); // it was disabled
    EXPECT_TRUE(IsWindowEnabled(h));

    // The user data needs more than 32 bits, so storing it as a 32-bit value would show. The
    // styles pass through LONG first: WS_POPUP has bit 31 set, and the cast makes the expected
    // value negative, the sign-extended form that is read back.
    struct {
        int index;
        LONG_PTR value;
    } longs[] = {{GWL_USERDATA, (LONG_PTR)0x123456789abcLL},
                 {GWL_EXSTYLE, (LONG_PTR)(LONG)WS_EX_NODRAG},
                 {GWL_ID, 77},
                 {GWL_STYLE, (LONG_PTR)(LONG)(WS_POPUP | WS_SYSMENU)}};
    for (auto& c : longs) {
        LONG_PTR before = GetWindowLongW(h, c.index);
        EXPECT_EQ(SetWindowLongW(h, c.index, c.value), before) << c.index;
        EXPECT_EQ(GetWindowLongW(h, c.index), c.value) << c.index;
    }
    // PropClass asks for no extra window bytes, so there is nothing at index 8. A return of 0
    // could also be a former value; the last error tells the two apart.
    EXPECT_EQ(SetWindowLongW(h, 8, 1), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);

    WCHAR buf[8];
    EXPECT_EQ(GetWindowTextLengthW(h), 10);
    // The size counts the terminator: 5 leaves room for the four characters of Prop, out of the
    // ten in the title.
    EXPECT_EQ(GetWindowTextW(h, buf, 5), 4);
    EXPECT_EQ(std::u16string(buf), u"Prop");
    EXPECT_TRUE(SetWindowTextW(h, u"New"));
    EXPECT_EQ(GetWindowTextW(h, buf, 8), 3);
    EXPECT_EQ(std::u16string(buf), u"New");
    EXPECT_EQ(GetClassNameW(h, buf, 8), 7);
    EXPECT_EQ(std::u16string(buf), u"PropCla");

    RECT r;
    ASSERT_TRUE(GetWindowRect(h, &r));
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.bottom, 60);
    // A child's position is relative to its parent, while GetWindowRect gives screen coordinates:
    // with the parent at (-5, 7) and the child at (3, 4), the child's corner is (-2, 11).
    ASSERT_TRUE(MoveWindow(h, -5, 7, 100, 30, FALSE));
    HWND child = Make(u"Child", WS_CHILD, h, 3, 4);
    ASSERT_NE(child, 0u);
    ASSERT_TRUE(GetWindowRect(child, &r));
    EXPECT_EQ(r.left, -2);
    EXPECT_EQ(r.top, 11);
    ASSERT_TRUE(GetClientRect(h, &r));
    EXPECT_EQ(r.right, 100);
    EXPECT_EQ(r.bottom, 30);
    EXPECT_EQ(GetParent(child), h);
    // ShowWindow returns whether the window was visible before, not whether it succeeded.
    ASSERT_TRUE(ShowWindow(child, SW_SHOW) == FALSE);
    EXPECT_FALSE(IsWindowVisible(child)); // its parent is hidden
    EXPECT_NE(GetForegroundWindow(), h);  // showing a child activates nothing
    // Showing the parent is enough to make the child visible, since the child's own visible style
    // was set by the earlier call.
    ShowWindow(h, SW_SHOWNA);
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_EQ(GetWindow(h, GW_CHILD), child);
    EXPECT_EQ(GetWindow(child, GW_HWNDNEXT), 0u);
    DWORD pid = 0;
    EXPECT_EQ(GetWindowThreadProcessId(h, &pid), LinkThreadId());
    EXPECT_EQ(pid, LinkProcessId());
}

TEST(Windows, FindWindowMatchesClassAndTitleIgnoringCase) {
    ScopedTestPhone p;
    ASSERT_TRUE(PhoneReady(p));
    HWND h = Make(u"Prop Title");
    HWND child = Make(u"Hidden Child", WS_CHILD, h);
    ASSERT_NE(child, 0u);
    // A null class or title matches anything, but an empty title is a real criterion: it finds
    // nothing here because the PropClass window is called Prop Title. A title must match whole, so
    // Prop alone finds nothing either.
    struct {
        const char16_t* cls;
        const char16_t* title;
        HWND expected;
    } cases[] = {
        {u"PropClass", nullptr, h},   {u"propCLASS", u"PROP title", h},
        {nullptr, u"prop title", h},  {u"PropClass", u"Prop", 0},
        {u"NoSuchClass", nullptr, 0}, {nullptr, u"Hidden Child", 0}, // only top-level windows
        {u"PropClass", u"", 0},
    };
    for (auto& c : cases)
        EXPECT_EQ(FindWindowW(c.cls, c.title), c.expected);
}

TEST(Windows, TopmostWindowsStayInFront) {
    ScopedTestPhone p;
    ASSERT_TRUE(PhoneReady(p));
    HWND a = Make(u"A"), b = Make(u"B");
    HWND bar = FindWindowW(u"HHTaskBar", nullptr), desktop = GetDesktopWindow();
    std::vector<HWND> z = TopLevel();
    EXPECT_LT(Position(z, bar), Position(z, b)); // the task bar is topmost
    EXPECT_LT(Position(z, b), Position(z, a));   // the newer window is in front
    EXPECT_EQ(z.back(), desktop);

    // The flags leave place, size and activation alone, so the zeros are ignored and only the
    // order changes.
    const UINT keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    ASSERT_TRUE(SetWindowPos(a, HWND_TOPMOST, 0, 0, 0, 0, keep));
    EXPECT_TRUE(GetWindowLongW(a, GWL_EXSTYLE) & WS_EX_TOPMOST);
    z = TopLevel();
    EXPECT_EQ(z.front(), a);
    // Leaving the topmost group puts a at the front of the ordinary windows: behind the task bar,
    // but ahead of b, which was in front of it at the start.
    ASSERT_TRUE(SetWindowPos(a, HWND_NOTOPMOST, 0, 0, 0, 0, keep));
    EXPECT_FALSE(GetWindowLongW(a, GWL_EXSTYLE) & WS_EX_TOPMOST);
    z = TopLevel();
    EXPECT_LT(Position(z, bar), Position(z, a));
    EXPECT_LT(Position(z, a), Position(z, b));
    ASSERT_TRUE(SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, keep));
    z = TopLevel();
    EXPECT_EQ(z[z.size() - 2], a); // behind everything but the desktop
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), desktop);
}

TEST(Windows, DestroyRunsWmDestroyAndEndsTheWindow) {
    ScopedTestPhone p;
    ASSERT_TRUE(PhoneReady(p));
    g_create = {};
    HWND h = Make(u"Doomed");
    HWND child = Make(u"Doomed child", WS_CHILD, h);
    ASSERT_NE(child, 0u);
    SetTimer(h, 1, 10, nullptr);

    bool other_thread = true;
    // Only the thread that created a window may destroy it. The flag starts as true, so the check
    // passes only if the call really returned FALSE.
    std::thread([&] { other_thread = DestroyWindow(h); }).join();
    EXPECT_FALSE(other_thread);
    EXPECT_TRUE(IsWindow(h));

    EXPECT_TRUE(DestroyWindow(h));
    EXPECT_EQ(g_create.destroys, 2); // the window and its child
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(PostMessageW(h, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);
    // 0 is also a possible answer from a procedure, so it takes the last error to show that the
    // window is gone.
    EXPECT_EQ(SendMessageW(h, WM_USER, 0, 0), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_FALSE(DestroyWindow(h));

    // A thread that ends takes its windows with it.
    HWND orphan = 0;
    // The join only proves that the thread has ended. The window's removal may follow later, so it
    // is polled.
    std::thread([&] { orphan = Make(u"Orphan"); }).join();
    ASSERT_NE(orphan, 0u);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(orphan); }));
}

TEST(Windows, ActivationMessagesFollowTheForegroundWindow) {
    ScopedTestPhone p;
    ASSERT_TRUE(PhoneReady(p));
    WindowThread one, two;
    ASSERT_TRUE(WindowThreadStart(one, u"One"));
    ASSERT_TRUE(WindowThreadStart(two, u"Two"));
    ASSERT_TRUE(SetForegroundWindow(one.hwnd));
    // Waiting here lets one finish its activation before the foreground moves on. The message
    // counts below depend on that order.
    ASSERT_TRUE(WaitForMessage(one, WM_SETFOCUS));
    ASSERT_TRUE(SetForegroundWindow(two.hwnd));
    EXPECT_EQ(GetForegroundWindow(), two.hwnd);
    EXPECT_EQ(GetFocus(), two.hwnd);
    ASSERT_TRUE(WaitForMessage(one, WM_KILLFOCUS));
    ASSERT_TRUE(WaitForMessage(two, WM_SETFOCUS));
    auto deact = WindowThreadSeenOf(one, WM_ACTIVATE);
    // One WM_ACTIVATE for gaining the foreground and one for losing it; the second names the
    // window that takes over.
    ASSERT_EQ(deact.size(), 2u);
    EXPECT_EQ(deact[1].w, (WPARAM)WA_INACTIVE);
    EXPECT_EQ(deact[1].l, (LPARAM)two.hwnd);
    // Focus is per thread: a window of another thread is named as none.
    EXPECT_EQ(WindowThreadSeenOf(one, WM_KILLFOCUS)[0].w, (WPARAM)0);
    EXPECT_EQ(WindowThreadSeenOf(two, WM_SETFOCUS)[0].w, (WPARAM)0);
    auto act = WindowThreadSeenOf(two, WM_ACTIVATE);
    ASSERT_EQ(act.size(), 1u);
    EXPECT_EQ(act[0].w, (WPARAM)WA_ACTIVE);
    EXPECT_EQ(act[0].l, (LPARAM)one.hwnd);

    // The caller's own windows receive theirs inside the call.
    WindowThreadRun(two, [&] { return (LRESULT)SetForegroundWindow(one.hwnd); });
    EXPECT_EQ(WindowThreadSeenOf(two, WM_KILLFOCUS).size(), 1u);
    EXPECT_EQ(WindowThreadSeenOf(two, WM_ACTIVATE).back().w, (WPARAM)WA_INACTIVE);

    // Hiding the foreground window gives up the foreground.
    WindowThreadRun(one, [&] { return (LRESULT)ShowWindow(one.hwnd, SW_SHOW); });
    EXPECT_EQ(WindowThreadSeenOf(one, WM_SHOWWINDOW).back().w, (WPARAM)TRUE);
    // Called from the test's thread, so WM_SHOWWINDOW is handled on the window's own thread and
    // has to be waited for. It is the second one, after the SW_SHOW above.
    EXPECT_TRUE(ShowWindow(one.hwnd, SW_HIDE)); // it was visible
    EXPECT_EQ(GetForegroundWindow(), 0u);
    ASSERT_TRUE(WaitForMessage(one, WM_SHOWWINDOW, 2));
    EXPECT_EQ(WindowThreadSeenOf(one, WM_SHOWWINDOW).back().w, (WPARAM)FALSE);
    WindowThreadStop(one);
    WindowThreadStop(two);
}

LONG_PTR g_desktop_prev = 0;
// Atomic because the test polls it from its own thread while the subclass procedure may be
// counting on another.
std::atomic<int> g_desktop_seen{0};
LRESULT CALLBACK DesktopSubclass(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_ACTIVATE) g_desktop_seen++;
    // The former procedure is reached through CallWindowProcW, since the value SetWindowLongW
    // returned need not be a directly callable address.
    return CallWindowProcW((WNDPROC)g_desktop_prev, hwnd, msg, w, l);
}

TEST(Windows, SystemWindowsAreThereAndCanBeSubclassed) {
    ScopedTestPhone p;
    ASSERT_TRUE(PhoneReady(p));
    HWND bar = FindWindowW(u"HHTaskBar", u"");
    HWND desktop = GetDesktopWindow();
    ASSERT_NE(bar, 0u);
    EXPECT_EQ(FindWindowW(u"DesktopExplorerWindow", u"Desktop"), desktop);
    EXPECT_EQ(GetForegroundWindow(), desktop); // as after a boot
    RECT r;
    ASSERT_TRUE(GetWindowRect(bar, &r));
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 480);
    EXPECT_EQ(r.bottom, 52); // 26 points at 192 dpi
    ASSERT_TRUE(GetWindowRect(desktop, &r));
    EXPECT_EQ(r.bottom, 800);
    DWORD bar_pid = 0, desktop_pid = 0;
    GetWindowThreadProcessId(bar, &bar_pid);
    GetWindowThreadProcessId(desktop, &desktop_pid);
    EXPECT_EQ(bar_pid, desktop_pid);
    EXPECT_NE(bar_pid, LinkProcessId());
    EXPECT_FALSE(DestroyWindow(bar));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    // Moved away and back, as the service hides the task bar.
    ASSERT_TRUE(MoveWindow(bar, 0, -52, 0, 0, FALSE));
    ASSERT_TRUE(GetWindowRect(bar, &r));
    EXPECT_EQ(r.top, -52);
    EXPECT_EQ(r.bottom, -52);
    EXPECT_TRUE(PostMessageW(bar, WM_HOTKEY, 2, 0x750000));

    std::string table = CtlOutput(p.phone, {"windows"});
    EXPECT_NE(table.find("HHTaskBar \"\""), std::string::npos) << table;
    EXPECT_NE(table.find("DesktopExplorerWindow \"Desktop\""), std::string::npos) << table;

    WindowThread sub;
    ASSERT_TRUE(WindowThreadStart(sub, u"Subclasser"));
    g_desktop_seen = 0;
    g_desktop_prev = WindowThreadRun(sub, [&] {
        return (LRESULT)SetWindowLongW(desktop, GWL_WNDPROC, (LONG_PTR)DesktopSubclass);
    });
    ASSERT_NE(g_desktop_prev, 0);
    EXPECT_EQ(GetWindowLongW(desktop, GWL_WNDPROC), (LONG_PTR)DesktopSubclass);
    ASSERT_TRUE(SetForegroundWindow(sub.hwnd)); // the desktop is deactivated
    ASSERT_TRUE(SetForegroundWindow(desktop));
    // One WM_ACTIVATE when sub takes the foreground and one when the desktop gets it back, counted
    // from the reset to 0 above.
    EXPECT_TRUE(WaitFor([] { return g_desktop_seen == 2; }));
    LONG_PTR mine = WindowThreadRun(
        sub, [&] { return (LRESULT)SetWindowLongW(desktop, GWL_WNDPROC, g_desktop_prev); });
    EXPECT_EQ(mine, (LONG_PTR)DesktopSubclass);
    ASSERT_TRUE(SetForegroundWindow(sub.hwnd));
    // With the former procedure restored, this deactivation must not be counted. The wait is
    // expected to run out: the count has to stay at 2 for the full 200 ms.
    EXPECT_FALSE(WaitFor([] { return g_desktop_seen > 2; }, 200));
    WindowThreadStop(sub);
}

} // namespace
