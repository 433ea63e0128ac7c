// Result strings written back under the settings key, flushed before the browser hides.
#include "browser/result_store.h"

#include "kernel/kernel.h"
#include "registry/registry.h"
#include "text/wstring.h"

namespace {

// Writes strings to one per-user registry key, opening or creating it for each call and flushing
// it before closing. One path writes twice with a pause so that a watch sees a change, the other
// writes a folder once. Both report failure as 0.
HKEY OpenSettingsKey() {
    HKEY key = 0;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Kestrin\\Veyra", 0, (LPWSTR)u"", 0,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return 0;
    return key;
}

LONG SetText(HKEY key, LPCWSTR name, LPCWSTR text) {
    // The byte count includes the terminating zero, as REG_SZ data should.
    return RegSetValueExW(key, name, 0, REG_SZ, (const BYTE*)text,
                          (DWORD)((wcslen(text) + 1) * sizeof(WCHAR)));
}

} // namespace

BOOL StoreResultString(LPCWSTR value_name, LPCWSTR text) {
    if (!text) text = u"";
    HKEY key = OpenSettingsKey();
    if (!key) return 0;
    static const BYTE empty = 0;
    bool ok = RegSetValueExW(key, value_name, 0, REG_SZ, &empty, 1) == ERROR_SUCCESS;
    Sleep(100);
    // The text is written even when the emptying failed, but 1 needs both writes to succeed.
    ok = SetText(key, value_name, text) == ERROR_SUCCESS && ok;
    RegFlushKey(key);
    RegCloseKey(key);
    return ok ? 1 : 0;
}

BOOL StoreWallpaperFolder(LPCWSTR value_name, LPCWSTR folder) {
    if (!folder) return 0;
    // A cut folder would name another folder: nothing is stored instead.
    size_t n = wcslen(folder);
    // Room for the backslash and the zero: with MAX_PATH 260 the longest folder is 258 characters.
    if (n + 2 > MAX_PATH) return 0;
    WCHAR path[MAX_PATH];
    wcscpy(path, folder);
    path[n] = u'\\';
    path[n + 1] = 0;
    HKEY key = OpenSettingsKey();
    if (!key) return 0;
    bool ok = SetText(key, value_name, path) == ERROR_SUCCESS;
    RegFlushKey(key);
    RegCloseKey(key);
    return ok ? 1 : 0;
}
