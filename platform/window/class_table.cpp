// Window classes: each program's own table, since a class names a procedure of the
// program. The phone only ever learns a window's class name.
#include "window/internal.h"

#include "base/errors.h"
#include "text/wcase.h"

#include <map>
#include <mutex>

namespace {

struct ClassEntry {
    std::u16string name; // as registered
    WNDPROC proc = nullptr;
    ATOM atom = 0;
};

// Never destroyed: programs use these from the destructors of their own globals.
std::mutex& g_lock = *new std::mutex;
std::map<std::u16string, ClassEntry>& g_classes =
    *new std::map<std::u16string, ClassEntry>; // by the name in lower case
ATOM g_next_atom = 0xC000;

std::u16string Key(LPCWSTR name) {
    std::u16string k;
    for (; *name; name++)
        k += towlower(*name);
    return k;
}

// A class may be named by its atom (a value below 0x10000 in place of the pointer).
ClassEntry* Lookup(LPCWSTR name) {
    if ((uintptr_t)name < 0x10000) {
        for (auto& [k, e] : g_classes)
            if (e.atom == (ATOM)(uintptr_t)name) return &e;
        return nullptr;
    }
    auto it = g_classes.find(Key(name));
    return it == g_classes.end() ? nullptr : &it->second;
}

} // namespace

ATOM RegisterClassW(const WNDCLASSW* wc) {
    if (!wc || !wc->lpfnWndProc || !wc->lpszClassName || (uintptr_t)wc->lpszClassName < 0x10000 ||
        !wc->lpszClassName[0]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> lock(g_lock);
    if (Lookup(wc->lpszClassName)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    ClassEntry e;
    e.name = wc->lpszClassName;
    e.proc = wc->lpfnWndProc;
    e.atom = g_next_atom++;
    g_classes[Key(wc->lpszClassName)] = e;
    return e.atom;
}

BOOL UnregisterClassW(LPCWSTR class_name, HINSTANCE) {
    std::lock_guard<std::mutex> lock(g_lock);
    ClassEntry* e = class_name ? Lookup(class_name) : nullptr;
    if (!e) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    g_classes.erase(Key(e->name.c_str()));
    return TRUE;
}

bool WinFindClass(LPCWSTR name, WNDPROC& proc, std::u16string& cls) {
    std::lock_guard<std::mutex> lock(g_lock);
    ClassEntry* e = name ? Lookup(name) : nullptr;
    if (!e) return false;
    proc = e->proc;
    cls = e->name;
    return true;
}
