// Window posts, program starts and the service restart.
#include "programs.h"

#include "store_save.h"
#include "store_values.h"

#include "common/log.h"

#include "file/folders.h"
#include "kernel/kernel.h"
#include "process/process.h"
#include "process/toolhelp.h"
#include "registry/state.h"
#include "text/wprintf.h"
#include "text/wstring.h"
#include "window/message.h"
#include "window/msgbox.h"
#include "window/window.h"

namespace {

constexpr int kRestartChecks = 20;
constexpr DWORD kRestartCheckMs = 500;

BOOL Execute(LPCWSTR file, LPCWSTR parameters) {
    SHELLEXECUTEINFO info{};
    info.cbSize = sizeof info;
    // This flag makes ShellExecuteEx hand back the process handle in hProcess, which this function
    // then owns and has to close.
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = file;
    info.lpParameters = parameters;
    info.nShow = SW_SHOWNORMAL;
    BOOL ok = ShellExecuteEx(&info);
    // The program is not watched: its handle would only leak.
    if (info.hProcess) CloseHandle(info.hProcess);
    return ok;
}

// "%s\%s" of the program folder and name into out (MAX_PATH); false when it does not fit.
bool InProgramFolder(LPCWSTR name, WCHAR* out) {
    // swprintf returns a negative value when the text and its terminator do not fit in MAX_PATH
    // characters; out must not be used then.
    if (swprintf(out, MAX_PATH, u"%s\\%s", g_store.ProgramFolder, name) < 0) {
        WriteLog(u"Path too long: %s", name);
        return false;
    }
    return true;
}

} // namespace

// True says only that the window was found; the result of the post itself is not looked at, unlike
// in PostToLockWindow.
bool PostToServiceWindow(UINT msg, WPARAM wparam) {
    HWND w = FindWindowW(SERVICE_WINDOW, SERVICE_WINDOW);
    if (!w) return false;
    PostMessageW(w, msg, wparam, 0);
    return true;
}

BOOL PostToLockWindow(UINT msg, WPARAM wparam) {
    HWND w = FindWindowW(LOCK_WINDOW, LOCK_WINDOW);
    if (!w) return 0;
    return PostMessageW(w, msg, wparam, 0);
}

void StartBrowser(LPCWSTR path, BrowseRequest request) {
    g_store.BrowserLaunched = 1;
    if (HWND w = FindWindowW(BROWSER_WINDOW, BROWSER_WINDOW)) {
        PostMessageW(w, WM_BrowseMode, request, 0);
        return;
    }
    // A null path and an empty one come to the same here. Only the two wallpaper requests replace
    // an empty path, the first with gfx\wallpaper.jpg under the program folder; other requests
    // start the browser with empty parameters.
    WCHAR copy[MAX_PATH] = {};
    if (path) StringCchCopyW(copy, MAX_PATH, path);
    if (!copy[0] && request == RequestWallpaper && !InProgramFolder(u"gfx\\wallpaper.jpg", copy))
        return;
    if (!copy[0] && request == RequestWallpaperL && !InProgramFolder(u"gfx\\wallpaperL.jpg", copy))
        return;
    WCHAR file[MAX_PATH];
    if (!InProgramFolder(u"veyrac.exe", file)) return;
    Execute(file, copy);
}

// out is emptied first, so a request without a case here gives "" and false.
bool BrowseRequestPath(BrowseRequest request, WCHAR* out) {
    WCHAR programs[MAX_PATH] = {};
    out[0] = 0;
    switch (request) {
    case RequestWallpaper:
        // The stored wallpaper may be empty and the result is still true; StartBrowser then puts
        // in the default picture.
        wcscpy(out, g_values.Wallpaper);
        return true;
    case RequestWallpaperL:
        wcscpy(out, g_values.WallpaperL);
        return true;
    case RequestLockSound:
    case RequestUnlockSound:
        // The result is a folder with a wildcard pattern, not the name of one file.
        return InProgramFolder(u"*.wav", out);
    case RequestTheme:
        // Emptied before the browser is started, so a theme name left from an earlier choice
        // cannot pass for the new answer.
        RegistrySetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"LoadTheme", u"");
        return InProgramFolder(u"*.veyra", out);
    case RequestUnlockRunExe:
    case RequestExceptionExe:
        // The two program requests share the folder lookup, but only the exception request answers
        // in TempExceptionEXE, so the other leaves that value alone.
        if (request == RequestExceptionExe)
            RegistrySetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"TempExceptionEXE", u"");
        if (!SHGetSpecialFolderPath(0, programs, CSIDL_PROGRAM_FILES, FALSE)) return false;
        return swprintf(out, MAX_PATH,
                        request == RequestExceptionExe ? u"%s\\*.exec" : u"%s\\*.exe",
                        programs) >= 0;
    }
    return false;
}

void RequestBrowser(BrowseRequest request) {
    WCHAR path[MAX_PATH];
    if (!BrowseRequestPath(request, path)) {
        WriteLog(u"No path for browse request %d", (int)request);
        return;
    }
    StartBrowser(path, request);
}

BOOL LaunchService(LPCWSTR parameters) {
    WCHAR file[MAX_PATH];
    if (!InProgramFolder(SERVICE_EXE, file)) return FALSE;
    return Execute(file, parameters);
}

// Walks a snapshot of the processes and stops at the first match. When no snapshot can be taken
// the answer is false, the same as for a program that is not running.
bool IsProgramRunning(LPCWSTR exe_name) {
    // TH32CS_SNAPNOHEAPS is a Windows CE flag that keeps the heap lists out of the snapshot, which
    // saves memory.
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS | TH32CS_SNAPNOHEAPS, 0);
    if (snap == INVALID_HANDLE_VALUE || !snap) return false;
    PROCESSENTRY32 entry{};
    // Process32First fails unless dwSize is set beforehand.
    entry.dwSize = sizeof entry;
    bool found = false;
    for (BOOL more = Process32First(snap, &entry); more && !found;
         more = Process32Next(snap, &entry))
        found = _wcsicmp(entry.szExeFile, exe_name) == 0;
    // Windows CE releases a snapshot with this call, not with CloseHandle.
    CloseToolhelp32Snapshot(snap);
    return found;
}

bool IsCorvel2Running() {
    bool debug = StoreDebugOn();
    if (debug) WriteLog(u"Corvel2 is Running ?");
    bool running = IsProgramRunning(SERVICE_EXE);
    if (debug) WriteLog(running ? u"%s is running" : u"Corvel2 is not running", SERVICE_EXE);
    return running;
}

// The closes are only posted, so neither program has ended when the posts return; the loop polls
// the process list until both are gone. The service is looked up by process name but asked to
// close through its window.
void RestartCorvel2() {
    if (StoreDebugOn()) WriteLog(u"Restart Corvel2");
    PostToLockWindow(WM_CLOSE, CLOSE_PLAIN);
    bool service = IsCorvel2Running();
    if (service) PostToServiceWindow(WM_CLOSE, CLOSE_PLAIN);
    // The new service must not find the old lock screen still holding its instance.
    bool busy = service || IsProgramRunning(LOCK_EXE);
    // With nothing running, busy is false at once and the service starts without a wait. Otherwise
    // the sleep comes before the first new check, so the wait is at least 500 ms and at most about
    // ten seconds.
    for (int i = 0; i < kRestartChecks && busy; i++) {
        Sleep(kRestartCheckMs);
        busy = IsCorvel2Running() || IsProgramRunning(LOCK_EXE);
    }
    // A program that stays is not ended by force, and no second service is started beside it.
    if (busy) {
        MessageBoxW(g_store.SettingsWindow, RESTART_FAILED_TEXT, STORE_BOX_CAPTION,
                    MB_SETFOREGROUND | MB_ICONINFORMATION);
        return;
    }
    LaunchService(nullptr);
}
