// The task bar and the four subclassed windows of other programs. Their replacement
// procedures run on the service's main thread (the phone queues the windows' messages
// there), read flags only, and bring the lock screen back to the front.
#include "keep_in_front.h"

#include "lock_screen.h"
#include "service_globals.h"
#include "service_operations.h"
#include "service_log.h"
#include "service_platform.h"
#include "shell/shell.h"

namespace {

constexpr WCHAR kManilaClass[] = u"Manila";
constexpr WCHAR kBubble[] = u"WinCENotify";
constexpr WCHAR kStartMenuClass[] = u"MSSTARTMENU";
constexpr WCHAR kWorkerClass[] = u"menu_worker";
// "menu_worker" is 11 characters long and the comparison stops there, so a class name that merely
// begins with it also counts.
constexpr size_t kWorkerClassChars = 11;
constexpr WPARAM kStartMenuLockCommand = 22561;
constexpr DWORD kFullScreenFlags = SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON;
constexpr UINT kManilaBackMs = 6000;
constexpr UINT kReminderRecountMs = 1000;

// The main thread is the one that owns the service window. With no service window yet the answer
// is false, so the step runs on the calling thread.
bool OffMainThread() {
    HWND w = g_service.ServiceWindow;
    return w && GetWindowThreadProcessId(w, nullptr) != GetCurrentThreadId();
}

// True means the step is queued and the caller must return at once. On the main thread it returns
// false and the caller does the work itself, which is why a posted step that re-enters the same
// function is not posted again.
bool PostToMain(KeepInFrontStep step) {
    if (!OffMainThread()) return false;
    PostMessageW(g_service.ServiceWindow, WM_KEEP_IN_FRONT, step, 0);
    return true;
}

// Shared by the desktop and Manila procedures: paints and keys are dropped while locked, or while
// a call rings with CallerID on. Other messages go on to the activation checks.
bool SwallowPaintAndKeys(UINT msg) {
    const ServiceGlobals& g = g_service;
    if (msg != WM_PAINT && msg != WM_KEYDOWN && msg != WM_KEYUP) return false;
    return g.Locked || (g.CallerID && g.Incoming);
}

// Replaces a window's procedure; the old one, or 0 on failure (logged).
LONG_PTR Subclass(HWND hwnd, WNDPROC proc, LPCWSTR name) {
    // SetWindowLongW does not clear the last error itself. Clearing it here keeps an older code
    // out of the failure line below.
    SetLastError(ERROR_SUCCESS);
    LONG_PTR old = SetWindowLongW(hwnd, GWL_WNDPROC, (LONG_PTR)proc);
    if (old == 0) {
        DebugLog(u"SC%s fail:%d", name, GetLastError());
        return 0;
    }
    DebugLog(u"SC%s OK", name);
    return old;
}

// Puts the old procedure back when the window found is still the one subclassed; the
// subclass is forgotten in any case.
void Unsubclass(HWND found, HWND subclassed, LONG_PTR& old) {
    if (!old) return;
    // A restarted program has a new window with another handle. The kept procedure belongs to the
    // former window, so it must not be written into the new one.
    if (found && found == subclassed) SetWindowLongW(subclassed, GWL_WNDPROC, old);
    old = 0;
}

// Compares only as many characters as the stored text has, so a longer title beginning with that
// text matches, and an empty stored text matches any title.
bool StartMenuTextMatches() {
    const ServiceGlobals& g = g_service;
    size_t n = wcslen(g.StartText);
    if (!g.StartMenuWindow) return false;
    WCHAR text[START_TEXT_CHARS] = {};
    GetWindowTextW(g.StartMenuWindow, text, (int)START_TEXT_CHARS);
    return wcsncmp(text, g.StartText, n) == 0;
}

void ReadStartText() {
    ServiceGlobals& g = g_service;
    // Emptied first, so that without a menu window the text is blank instead of left over from an
    // earlier read.
    g.StartText[0] = 0;
    if (g.StartMenuWindow) GetWindowTextW(g.StartMenuWindow, g.StartText, (int)START_TEXT_CHARS);
}

} // namespace

// Has to be called on the thread of the service window: there PostToMain returns false and the
// function called does its work. An unknown step is ignored.
void RunKeepInFrontStep(WPARAM step) {
    switch (step) {
    case KEEP_SUBCLASS_DESKTOP:
        SubclassDesktop();
        break;
    case KEEP_RESTORE_DESKTOP:
        RestoreDesktop();
        break;
    case KEEP_SUBCLASS_MANILA:
        SubclassManila();
        break;
    case KEEP_RESTORE_MANILA:
        RestoreManila();
        break;
    }
}

void ServiceHideTaskBar() {
    ServiceGlobals& g = g_service;
    RECT r{};
    if (!g.TaskBarWindow || !GetWindowRect(g.TaskBarWindow, &r)) return;
    // Only a bar standing at the top edge is moved. A bar from 0 to 26 goes to y = -26 with no
    // size; a second call then reads top = -26 and stops here.
    if (r.top != 0 || r.bottom <= 0) return;
    DebugLog(u"Hide TaskBar");
    MoveWindow(g.TaskBarWindow, 0, -r.bottom, 0, 0, FALSE);
    g.TaskBarHidden = 1;
}

void UnhideTaskBar() {
    ServiceGlobals& g = g_service;
    if (!g.TaskBarWindow || !g.TaskBarHidden) return;
    RECT r{};
    if (GetWindowRect(g.TaskBarWindow, &r) && r.bottom > 0) return;
    RECT work{};
    // Hiding shrank the bar to nothing, so its size is taken from the work area that starts below
    // it: with a work area of 0,26 to 240,320 the bar becomes 240 wide and 26 high.
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    DebugLog(u"UnHide TaskBar %d %d", work.top, work.bottom);
    MoveWindow(g.TaskBarWindow, 0, 0, work.right, work.top, FALSE);
    g.TaskBarHidden = 0;
}

void UnhideTaskBarLeftOffScreen() {
    ServiceGlobals& g = g_service;
    RECT r{};
    if (!g.TaskBarWindow || !GetWindowRect(g.TaskBarWindow, &r)) return;
    if (r.top == 0 && r.bottom > 0) return;
    // UnhideTaskBar does nothing unless this flag is set, and a bar moved away by an earlier run
    // has not set it in this one.
    g.TaskBarHidden = 1;
    UnhideTaskBar();
}

// True only when this very call installed the subclass; false when the step was posted, the
// desktop was already subclassed or the attempt failed.
bool SubclassDesktop() {
    if (PostToMain(KEEP_SUBCLASS_DESKTOP)) return false;
    ServiceGlobals& g = g_service;
    // Comes before the check for an existing subclass, so a repeated call still hides a task bar
    // that has come back.
    ServiceHideTaskBar();
    if (g.DesktopOldProc) return false;
    g.DesktopWindow = GetDesktopWindow();
    if (!g.DesktopWindow) return false;
    g.DesktopOldProc = Subclass(g.DesktopWindow, DesktopWndProc, u"Desktop");
    return g.DesktopOldProc != 0;
}

void RestoreDesktop() {
    if (PostToMain(KEEP_RESTORE_DESKTOP)) return;
    ServiceGlobals& g = g_service;
    UnhideTaskBar();
    Unsubclass(GetDesktopWindow(), g.DesktopWindow, g.DesktopOldProc);
}

void SubclassManila() {
    if (PostToMain(KEEP_SUBCLASS_MANILA)) return;
    ServiceGlobals& g = g_service;
    // A second subclass would record ManilaWndProc as its own old procedure, and passing a message
    // on would then recurse without end.
    if (g.NoManilaLock || g.ManilaOldProc) return;
    g.ManilaWindow = FindWindowW(kManilaClass, nullptr);
    if (g.ManilaWindow) g.ManilaOldProc = Subclass(g.ManilaWindow, ManilaWndProc, u"Manila");
}

void RestoreManila() {
    if (PostToMain(KEEP_RESTORE_MANILA)) return;
    ServiceGlobals& g = g_service;
    if (!g.ManilaOldProc) return;
    Unsubclass(FindWindowW(kManilaClass, nullptr), g.ManilaWindow, g.ManilaOldProc);
}

// Drops the record without writing to any window, so the next SubclassManila searches for the
// window again. The timer started when Manila closed is cancelled too.
void ForgetManilaSubclass() {
    KillTimer(g_service.ServiceWindow, TIMER_MANILA_BACK);
    g_service.ManilaOldProc = 0;
}

// Unlike the desktop and Manila functions this one does not post itself to the main thread, so it
// must already be called there.
void SubclassNotifyBubble() {
    ServiceGlobals& g = g_service;
    if (g.NotifyBubbleOldProc) return;
    g.NotifyBubbleWindow = FindWindowW(kBubble, kBubble);
    if (g.NotifyBubbleWindow)
        g.NotifyBubbleOldProc = Subclass(g.NotifyBubbleWindow, NotifyBubbleWndProc, u"Notify");
}

void RestoreNotifyBubble() {
    ServiceGlobals& g = g_service;
    if (!g.NotifyBubbleOldProc) return;
    Unsubclass(FindWindowW(kBubble, kBubble), g.NotifyBubbleWindow, g.NotifyBubbleOldProc);
}

void ShowLockScreenFullScreen() {
    HWND w = g_service.LockScreenWindow;
    SHFullScreen(w, kFullScreenFlags);
    ShowWindow(w, SW_SHOW);
    SetForegroundWindow(w);
}

// Decided by whether a window of the start menu class exists, not by a version number, so the
// answer is false as long as that window has not been created.
bool IsWindowsMobile65() {
    return FindWindowW(kStartMenuClass, nullptr) != 0;
}

namespace {
// An activation message handled after the window lost the front again (the lock screen
// came forward on the first one, or was unlocked since) pulls nothing forward.
bool StillInFront(HWND hwnd) {
    return GetForegroundWindow() == hwnd;
}
} // namespace

LRESULT CALLBACK DesktopWndProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    const ServiceGlobals& g = g_service;
    if (SwallowPaintAndKeys(msg)) return 0;
    // A ringing call suspends this for the desktop, and its activation passes through.
    // ManilaWndProc differs: locked, it acts during a call too, and with CallerID on it acts
    // during a call even when unlocked.
    if ((msg == WM_ACTIVATE || msg == WM_NCACTIVATE) && g.Locked && !g.Incoming) {
        if (StillInFront(hwnd)) {
            DebugLog(u"Set Veyra Foreground (DT)");
            ShowLockScreenFullScreen();
        }
        return 0;
    }
    return CallWindowProcW((WNDPROC)g.DesktopOldProc, hwnd, msg, wparam, lparam);
}

LRESULT CALLBACK ManilaWndProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    const ServiceGlobals& g = g_service;
    // Read once on entry, so the final call still has its target if the record is cleared while
    // this message is being handled.
    WNDPROC old = (WNDPROC)g.ManilaOldProc;
    if (SwallowPaintAndKeys(msg)) return 0;
    if ((msg == WM_ACTIVATE || msg == WM_NCACTIVATE) && (g.Locked || (g.CallerID && g.Incoming))) {
        if (StillInFront(hwnd)) {
            DebugLog(u"Set Veyra Foreground (Man)");
            ShowLockScreenFullScreen();
        }
        return 0;
    }
    if (msg == WM_DESTROY) {
        // The timer is wanted only while locked. The message still goes on to the old procedure,
        // which needs it for its own clean-up.
        if (g.Locked) SetTimer(g.ServiceWindow, TIMER_MANILA_BACK, kManilaBackMs, nullptr);
        DebugLog(u"Manila closing");
    }
    return CallWindowProcW(old, hwnd, msg, wparam, lparam);
}

LRESULT CALLBACK NotifyBubbleWndProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    ServiceGlobals& g = g_service;
    if (msg == WM_NOTIFY) {
        DebugLog(u"Notify Msg %d BL=%d", g.SystemNotificationTick.get(), g.BacklightOff.get());
        // The bubble's messages are only observed, then passed on. Setting a timer that is already
        // running restarts it, so a burst of notifications leads to one recount, a second after
        // the last.
        if (g.Locked && IsLockScreenInFront()) {
            if (!g.LockNotification)
                g.SystemNotificationTick = GetTickCount();
            else if (!g.BacklightOff)
                SetTimer(g.ServiceWindow, TIMER_REMINDER_RECOUNT, kReminderRecountMs, nullptr);
        }
    } else if (msg == WM_COMMAND) {
        DebugLog(u"Notify Command");
        SetTimer(g.ServiceWindow, TIMER_REMINDER_RECOUNT, kReminderRecountMs, nullptr);
    }
    return CallWindowProcW((WNDPROC)g.NotifyBubbleOldProc, hwnd, msg, wparam, lparam);
}

void UpdateStartText() {
    ServiceGlobals& g = g_service;
    if (!g.Replace65Lock || !IsWindowsMobile65()) return;
    g.StartMenuWindow = FindWindowW(kStartMenuClass, nullptr);
    ReadStartText();
    RegistrySetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"StartText", g.StartText);
    DebugLog(u"UpdateStartText %s", g.StartText);
}

namespace {
struct WorkerSearch {
    DWORD pid;
    HWND after;
    HWND found;
};
} // namespace

// Returning TRUE continues the enumeration and FALSE ends it, so the first window that meets the
// conditions wins; found stays 0 if none does.
BOOL CALLBACK FindStartMenuWorker(HWND hwnd, LPARAM lparam) {
    WorkerSearch* s = (WorkerSearch*)lparam;
    WCHAR cls[32] = {};
    GetClassNameW(hwnd, cls, 32);
    if (wcsncmp(cls, kWorkerClass, kWorkerClassChars) != 0) return TRUE;
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    // The worker must belong to the start menu's process and have a numerically higher handle:
    // with the menu at 0x100, windows 0x80 and 0x100 are skipped and 0x140 is taken.
    if (pid != s->pid || (DWORD)hwnd <= (DWORD)s->after) return TRUE;
    s->found = hwnd;
    return FALSE;
}

void SubclassStartMenu() {
    ServiceGlobals& g = g_service;
    if (!g.Replace65Lock || !IsWindowsMobile65() || g.StartMenuWorker) return;
    g.StartMenuWindow = FindWindowW(kStartMenuClass, nullptr);
    if (!g.StartMenuWindow) return;
    if (g.StartText[0] == 0) ReadStartText();
    WorkerSearch s{0, g.StartMenuWindow, 0};
    GetWindowThreadProcessId(g.StartMenuWindow, &s.pid);
    EnumWindows(FindStartMenuWorker, (LPARAM)&s);
    if (!s.found) return;
    SetLastError(ERROR_SUCCESS);
    LONG_PTR old = SetWindowLongW(s.found, GWL_WNDPROC, (LONG_PTR)StartMenuWndProc);
    if (!old) {
        DebugLog(u"6.5 Lock SC fail:%d", GetLastError());
        return;
    }
    // Recorded only after success. A failed attempt leaves StartMenuWorker at 0, so a later call
    // tries again.
    g.StartMenuWorker = s.found;
    g.StartMenuOldProc = old;
    DebugLog(u"6.5 Lock SC OK %0X %s", s.found, g.StartText);
}

LRESULT CALLBACK StartMenuWndProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    ServiceGlobals& g = g_service;
    // The command is taken over only while the menu window still shows the stored text; with
    // another text it reaches the menu's own procedure unchanged.
    if (msg == WM_COMMAND && wparam == kStartMenuLockCommand && StartMenuTextMatches()) {
        ShowWindow(g.StartMenuWindow, SW_MINIMIZE);
        WakeLockScreen(true, false);
        return 0;
    }
    return CallWindowProcW((WNDPROC)g.StartMenuOldProc, hwnd, msg, wparam, lparam);
}

// Clears both records, since a StartMenuWorker left set would make SubclassStartMenu return
// without installing anything.
void RestoreStartMenu() {
    ServiceGlobals& g = g_service;
    if (!g.StartMenuWorker || !g.StartMenuOldProc) return;
    SetWindowLongW(g.StartMenuWorker, GWL_WNDPROC, g.StartMenuOldProc);
    g.StartMenuWorker = 0;
    g.StartMenuOldProc = 0;
}
