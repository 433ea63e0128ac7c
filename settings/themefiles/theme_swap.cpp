/*
 * Repairs an install folder after a theme load or save was cut off, judging how far it got by
 * which folders and files exist. RecoverThemeSwap builds the paths, takes the named mutex that a
 * running swap holds, then settles the load's leftovers and after them the save's. When a needed
 * rename or import fails, that half stops with its remaining files in place, so a later call can
 * try again.
 */
#include "theme_swap.h"

#include "folder_tree.h"
#include "theme_reg_text.h"

#include "protocol/protocol.h"

#include "file/crt_file.h"
#include "file/files.h"
#include "kernel/handle.h"
#include "kernel/sync.h"
#include "text/wprintf.h"

#include <cstdarg>

// While this is null, ThemeSwapLog does nothing.
void (*g_theme_swap_log)(LPCWSTR text) = nullptr;

void ThemeSwapLog(LPCWSTR format, ...) {
    if (!g_theme_swap_log) return;
    WCHAR line[MAX_PATH];
    va_list args;
    va_start(args, format);
    _vsnwprintf(line, MAX_PATH, format, args);
    va_end(args);
    g_theme_swap_log(line);
}

HANDLE TakeThemeSwap(DWORD wait_ms) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, THEME_SWAP_MUTEX);
    if (!mutex) return 0;
    DWORD r = WaitForSingleObject(mutex, wait_ms);
    // WAIT_ABANDONED means that the last holder ended without releasing. The mutex is owned all
    // the same, but the folders may be half swapped.
    if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED) return mutex;
    CloseHandle(mutex);
    return 0;
}

// Must run on the thread that took the mutex, as Windows lets only the owner release it.
void ReleaseThemeSwap(HANDLE mutex) {
    if (!mutex) return;
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}

bool InstallPath(WCHAR* out, LPCWSTR folder, LPCWSTR name) {
    return _snwprintf(out, MAX_PATH, u"%s\\%s", folder, name) >= 0;
}

namespace {

struct SwapPaths {
    WCHAR gfx[MAX_PATH], gfx_new[MAX_PATH], gfx_old[MAX_PATH], reg[MAX_PATH];
    WCHAR package[MAX_PATH], part[MAX_PATH], package_old[MAX_PATH];
};

// One path that does not fit fails the whole set, before anything on disk is touched.
bool MakePaths(LPCWSTR folder, SwapPaths* p) {
    return InstallPath(p->gfx, folder, THEME_GFX_DIR) &&
           InstallPath(p->gfx_new, folder, THEME_GFX_NEW) &&
           InstallPath(p->gfx_old, folder, THEME_GFX_OLD) &&
           InstallPath(p->reg, folder, THEME_REG_FILE) &&
           InstallPath(p->package, folder, THEME_PACKAGE_FILE) &&
           InstallPath(p->part, folder, THEME_PACKAGE_PART) &&
           InstallPath(p->package_old, folder, THEME_PACKAGE_OLD);
}

void DropFolder(LPCWSTR path, LPCWSTR name) {
    if (!IsFolderPath(path)) return;
    bool ok = DeleteFolderTree(path);
    ThemeSwapLog(u"Theme recovery: deleted %s%s", name, ok ? u"" : u" (incomplete)");
}

void DropFile(LPCWSTR path, LPCWSTR name) {
    if (!IsFilePath(path)) return;
    bool ok = DeleteFileW(path) != 0;
    ThemeSwapLog(u"Theme recovery: deleted %s%s", name, ok ? u"" : u" (failed)");
}

// The load's leftovers: the folders, then theme.reg.
void RecoverLoad(const SwapPaths& p) {
    // Both are read before anything moves, since the renames and deletions below change the
    // answers.
    bool has_gfx = IsFolderPath(p.gfx), has_old = IsFolderPath(p.gfx_old);
    if (has_old && !has_gfx) {
        // Cut off between the two renames: the old theme comes back.
        bool ok = MoveFileW(p.gfx_old, p.gfx) != 0;
        ThemeSwapLog(u"Theme recovery: %s back to gfx%s", THEME_GFX_OLD, ok ? u"" : u" failed");
        if (!ok) return; // nothing else is touched: the next start tries again
        DropFolder(p.gfx_new, THEME_GFX_NEW);
        DropFile(p.reg, THEME_REG_FILE);
        return;
    }
    if (has_old) {
        // The new gfx is in place: finish with its settings.
        if (FILE* file = _wfopen(p.reg, u"rb")) {
            ThemeRegValues values;
            ParseThemeReg(file, &values);
            fclose(file);
            bool ok = ImportThemeReg(values);
            ThemeSwapLog(u"Theme recovery: imported %s%s", THEME_REG_FILE, ok ? u"" : u" failed");
            if (!ok) return; // kept for the next recovery
        }
        DropFile(p.reg, THEME_REG_FILE);
        // Deleted only after the import, because this folder is the sign that the settings are
        // still due. If it went first and the run was cut off, the next one would delete theme.reg
        // without importing it.
        DropFolder(p.gfx_old, THEME_GFX_OLD);
        DropFolder(p.gfx_new, THEME_GFX_NEW);
        return;
    }
    // Cut off before the commit (or a save's leftover): the old theme stays.
    DropFolder(p.gfx_new, THEME_GFX_NEW);
    DropFile(p.reg, THEME_REG_FILE);
}

void RecoverSave(const SwapPaths& p) {
    // The part file is dropped in every case; only the old package is ever put back.
    DropFile(p.part, THEME_PACKAGE_PART);
    if (!IsFilePath(p.package_old)) return;
    if (IsFilePath(p.package)) {
        DropFile(p.package_old, THEME_PACKAGE_OLD);
    } else {
        bool ok = MoveFileW(p.package_old, p.package) != 0;
        ThemeSwapLog(u"Theme recovery: %s back to %s%s", THEME_PACKAGE_OLD, THEME_PACKAGE_FILE,
                     ok ? u"" : u" failed");
    }
}

} // namespace

void RecoverThemeSwap(LPCWSTR install_folder) {
    SwapPaths p;
    if (!install_folder || !MakePaths(install_folder, &p)) return;
    // A wait of 0 takes the mutex only if it is free, so a start is not held up by a running swap.
    HANDLE mutex = TakeThemeSwap(0);
    if (!mutex) {
        // A live swap: its holder finishes it, unless gfx is gone and this program needs it.
        if (IsFolderPath(p.gfx)) return;
        // Without gfx the caller waits up to five seconds for the holder, then recovers whatever
        // state it left.
        mutex = TakeThemeSwap(5000);
        if (!mutex) {
            ThemeSwapLog(u"Theme recovery: swap still busy");
            return;
        }
    }
    RecoverLoad(p);
    RecoverSave(p);
    ReleaseThemeSwap(mutex);
}
