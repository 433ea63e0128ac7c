/*
 * Decides at start-up whether this process becomes the lock screen, and then runs its message
 * loop. LockMain passes the command to a running instance if there is one, claims the
 * single-instance mutex, checks the install folder and makes sure the service is there; each of
 * these steps can end the process with 0. Only then are the common library's host, the log and the
 * screen set up. InstallDir, filled by the folder check, is needed to start the service.
 */
#include "lock_start.h"

#include "common/host.h"
#include "common/log.h"
#include "file/folders.h"
#include "gdi/gdi.h"
#include "kernel/kernel.h"
#include "lock_globals.h"
#include "lock_service.h"
#include "lock_wndproc.h"
#include "process/modules.h"
#include "process/process.h"
#include "protocol/protocol.h"
#include "text/wcase.h"
#include "text/wprintf.h"
#include "text/wstring.h"
#include "window/message.h"
#include "window/msgbox.h"
#include "window/window.h"

namespace {

// Compares only the first length characters, so text after the switch is ignored: "-hide now"
// matches "-hide". A null command line matches nothing.
bool SwitchIs(LPCWSTR command_line, LPCWSTR text, size_t length) {
    return command_line && _wcsnicmp(command_line, text, length) == 0;
}

// A running lock screen takes the command instead.
void ForwardCommand(HWND running, LPCWSTR command_line) {
    if (SwitchIs(command_line, u"-vc", 3)) {
        PostMessageW(running, WM_VolumeControl, 1, 0);
    } else if (SwitchIs(command_line, u"-po", 3)) {
        PostMessageW(running, WM_ShutDown, 0, 0);
    } else {
        PostMessageW(running, WM_ACTIVATE, 1, 0);
        PostMessageW(running, WM_SETFOCUS, 0, 0);
        PostMessageW(running, WM_PlayLockSound, 0, 0);
    }
}

// Whether a line is written is the caller's decision; veyra writes only while DebugOn is
// set, so every caller of WriteLog goes through this one test.
void WriteDebugLine(LogFile& log, LPCWSTR text) {
    if (HostDebugOn()) WriteLogLine(log, text);
}

} // namespace

// The library receives addresses, not copies: later changes to the screen size or DebugOn reach it
// without another call, and g must live as long as the library is used.
void FillCommonHost(LockGlobals& g) {
    g_common_host.write_line = WriteDebugLine;
    g_common_host.debug_on = &g.settings.DebugOn;
    g_common_host.log = &g.log;
    g_common_host.screen_width = &g.ScreenWidth;
    g_common_host.screen_height = &g.ScreenHeight;
    g_common_host.device_orientation = &g.DeviceOrientation;
    g_common_host.draw_orientation = &g.DrawOrientation;
}

bool CheckInstallFolder(LockGlobals& g) {
    WCHAR module[MAX_PATH] = {};
    GetModuleFileNameW(0, module, MAX_PATH);
    // Cuts the program's file name off at the last backslash, so InstallDir has none at its end
    // and paths are built with "%s\\...".
    if (const WCHAR* slash = wcsrchr(module, u'\\')) module[slash - module] = 0;
    size_t n = wcsnlen(module, MAX_PATH - 1);
    for (size_t i = 0; i < n; i++)
        g.InstallDir[i] = module[i];
    g.InstallDir[n] = 0;

    WCHAR programs[MAX_PATH] = {};
    // A failed lookup counts as a wrong folder, though InstallDir is already filled by then.
    if (!SHGetSpecialFolderPath(0, programs, CSIDL_PROGRAM_FILES, FALSE)) return false;
    return IsInFolder(g.InstallDir, programs);
}

// Trailing backslashes of folder are dropped before comparing, so "\Apps\" and "\Apps" act alike.
// A folder that is empty or only backslashes contains nothing. Reading dir[n] stays within the
// string because its first n characters have just matched.
bool IsInFolder(LPCWSTR dir, LPCWSTR folder) {
    size_t n = wcslen(folder);
    while (n > 0 && folder[n - 1] == u'\\')
        n--;
    if (n == 0 || _wcsnicmp(dir, folder, n) != 0) return false;
    // A sibling such as "\Program Files2" is not below "\Program Files".
    return dir[n] == 0 || dir[n] == u'\\';
}

// SEE_MASK_NOCLOSEPROCESS hands over a process handle that has to be closed here; closing it does
// not end the service. A path that does not fit starts nothing.
void StartCorvel2(const LockGlobals& g) {
    WCHAR path[MAX_PATH];
    if (_snwprintf(path, MAX_PATH, u"%s\\%s", g.InstallDir, SERVICE_EXE) < 0) return;
    SHELLEXECUTEINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = path;
    info.lpParameters = u"-show";
    info.nShow = SW_SHOWNORMAL;
    if (ShellExecuteEx(&info) && info.hProcess) CloseHandle(info.hProcess);
}

void RequestServiceCounts(const LockGlobals& g) {
    PostToService(WM_ResendCounts, (WPARAM)g.ScreenWidth, (LPARAM)g.ScreenHeight);
}

// The black brush is a stock object and needs no deleting. The result is 0 when registration
// fails.
ATOM RegisterLockWindowClass(HINSTANCE instance) {
    WNDCLASSW wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = LockWndProc;
    wc.hInstance = instance;
    wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    wc.lpszClassName = LOCK_WINDOW;
    return RegisterClassW(&wc);
}

int LockMain(LockGlobals& g, HINSTANCE instance, LPCWSTR command_line, int show) {
    if (HWND running = FindWindowW(LOCK_WINDOW, LOCK_WINDOW)) {
        ForwardCommand(running, command_line);
        return 0;
    }
    // The window search above misses an instance that has started but has no window yet; the mutex
    // covers that gap.
    CreateInstanceMutex(g.mutex, LOCK_MUTEX);
    if (IsAlreadyRunning(g.mutex)) return 0;
    g.modes.StartHidden = SwitchIs(command_line, u"-hide", 5) ? 1 : 0;
    HWND service = FindWindowW(SERVICE_WINDOW, SERVICE_WINDOW);
    if (!CheckInstallFolder(g)) {
        WCHAR text[128];
        _snwprintf(text, 128, u"Please reinstall %s to device.", LOCK_WINDOW);
        MessageBoxW(0, text, LOCK_WINDOW, MB_ICONEXCLAMATION);
        // A service that is already running is asked to close as well when the folder is wrong.
        if (service) PostMessageW(service, WM_CLOSE, 0, 0);
        return 0;
    }
    if (!service) {
        // The service starts veyra again at once: the name must be free for that start.
        CloseInstanceMutex(g.mutex);
        StartCorvel2(g);
        return 0;
    }
    FillCommonHost(g);
    OpenLogFile(g.log, u"veyra.log");
    if (!InitLockScreen(g, instance, show)) return 0;
    MSG msg{};
    while (GetMessageW(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // The loop ends at WM_QUIT, whose wParam is the exit code.
    return (int)msg.wParam;
}
