// The shell's watch of the browsed folder: it posts WM_FILECHANGEINFO to the browser
// window when a file there is created, deleted or renamed, and the grid reloads.
#include "browser/browser_globals.h"
#include "browser/browser_steps.h"

#include "shell/shell.h"

int StartFolderWatch(HWND window, LPCWSTR folder) {
    SHCHANGENOTIFYENTRY entry{};
    entry.dwEventMask = SHCNE_RENAMEITEM | SHCNE_CREATE | SHCNE_DELETE;
    entry.pszWatchDir = const_cast<LPWSTR>(folder);
    entry.fRecursive = FALSE;
    return SHChangeNotifyRegister(window, &entry) ? 1 : 0;
}

void StopFolderWatch() {
    SHChangeNotifyDeregister(g_browser.BrowserWindow);
    g_browser.WatchActive = 0;
}
