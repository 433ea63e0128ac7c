// The table of modules the layer provides and the program's own module path.
#include "process/modules.h"
#include "radio/radio.h"
#include "sensors/nav_wheel.h"

#include "file/local_table.h"
#include "ipc/profile.h"
#include "text/utf.h"
#include "text/wcase.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Keeps one table of named modules and their export pointers for the whole program, and answers
// loads, export lookups and path queries from it without opening a library file.
// PlatformRegisterModule fills the table; LoadLibraryW finds an entry by its lowered file name,
// asks the phone's profile whether it exists and returns its handle. GetProcAddressW and
// FreeLibrary accept that handle only while the load count is above zero. The entry outlives its
// last load, so loading again gives the same handle. Every access to the table holds its mutex,
// which is not recursive.
struct Module {
    std::u16string name; // as first registered
    std::vector<PlatformExport> exports;
    int loads = 0;
};

// Built on first use, so static objects in other files can register modules before main in
// whatever order they are constructed.
LocalTable<Module>& Modules() {
    // Never destroyed: programs close handles from the destructors of their globals.
    static LocalTable<Module>& table = *new LocalTable<Module>(LOCAL_RANGE_MODULES);
    return table;
}

std::u16string Lower(std::u16string s) {
    for (auto& c : s)
        c = (char16_t)towlower((WCHAR)c);
    return s;
}

// "\Windows\DDRAW" -> "ddraw.dll"
std::u16string Normalized(LPCWSTR name) {
    std::u16string s = name ? name : u"";
    // The folder goes first so that a dot in it is not taken for an extension: "\a.b\ddraw"
    // becomes "ddraw", then "ddraw.dll". Null or a trailing slash gives an empty name, which
    // matches no entry.
    size_t cut = s.find_last_of(u"\\/");
    if (cut != std::u16string::npos) s = s.substr(cut + 1);
    if (s.find(u'.') == std::u16string::npos && !s.empty()) s += u".dll";
    return Lower(s);
}

// Caller holds the lock.
Module* FindByName(LocalTable<Module>& t, const std::u16string& lower, HANDLE* handle) {
    // The returned pointer leads into the table, so it may be used only while the lock is still
    // held.
    for (auto& [h, m] : t.items)
        if (Lower(m.name) == lower) {
            if (handle) *handle = h;
            return &m;
        }
    return nullptr;
}

bool PresentOnThisPhone(const std::u16string& lower) {
    const PhoneProfile& p = LinkProfile();
    const std::string prefix = "modules.";
    // Profile keys keep their spelling, so each is lowered and compared instead of looked up:
    // "modules.DDraw.dll" decides for "ddraw.dll". The first match wins.
    for (auto& [key, value] : p.values) {
        if (key.compare(0, prefix.size(), prefix) != 0) continue;
        if (Lower(Utf8ToUtf16(key.substr(prefix.size()))) != lower) continue;
        return ProfileBool(p, key, true);
    }
    return true;
}

std::u16string ProgramPath() {
    if (const char* m = getenv("VEYRA_MODULE"); m && *m) return Utf8ToUtf16(m);
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string name = "program";
    if (n > 0) {
        // readlink writes no terminator; the size passed above leaves room for this one.
        buf[n] = 0;
        const char* slash = strrchr(buf, '/');
        name = slash ? slash + 1 : buf;
    }
    if (name.find('.') == std::string::npos) name += ".exe";
    return u"\\Program Files\\Veyra\\" + Utf8ToUtf16(name);
}

} // namespace

void PlatformRegisterModule(LPCWSTR module, std::initializer_list<PlatformExport> exports) {
    std::u16string lower = Normalized(module);
    if (lower.empty()) return;
    auto& t = Modules();
    std::lock_guard<std::mutex> lock(t.lock);
    Module* m = FindByName(t, lower, nullptr);
    if (!m) {
        std::u16string name = module;
        size_t cut = name.find_last_of(u"\\/");
        if (cut != std::u16string::npos) name = name.substr(cut + 1);
        HANDLE h = LocalTableAddLocked(t, Module{name, {}, 0});
        m = LocalTableFindLocked(t, h);
    }
    // Exports are appended and lookup takes the first match, so an earlier export wins over a
    // later one with the same name or ordinal.
    m->exports.insert(m->exports.end(), exports.begin(), exports.end());
}

HMODULE LoadLibraryW(LPCWSTR lpLibFileName) {
    // The phone's own libraries that no program links directly.
    static const bool phone_modules = (RegisterRadioModule(), RegisterNavWheelModule(), true);
    (void)phone_modules;
    std::u16string lower = Normalized(lpLibFileName);
    auto& t = Modules();
    std::lock_guard<std::mutex> lock(t.lock);
    HANDLE h = 0;
    Module* m = FindByName(t, lower, &h);
    if (!m || !PresentOnThisPhone(lower)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    m->loads++;
    return h;
}

FARPROC GetProcAddressW(HMODULE hModule, LPCWSTR lpProcName) {
    auto& t = Modules();
    std::lock_guard<std::mutex> lock(t.lock);
    Module* m = LocalTableFindLocked(t, hModule);
    if (!m || m->loads == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!lpProcName) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    uintptr_t ordinal = (uintptr_t)lpProcName;
    // Below 0x10000 the argument is a number in a pointer's place and must not be read as text.
    std::string name = ordinal < 0x10000 ? std::string() : Utf16ToUtf8(lpProcName);
    for (auto& e : m->exports) {
        bool match = ordinal < 0x10000 ? (e.ordinal != 0 && e.ordinal == ordinal)
                                       : (e.name && name == e.name);
        if (match) return reinterpret_cast<FARPROC>(e.proc);
    }
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}

BOOL FreeLibrary(HMODULE hLibModule) {
    auto& t = Modules();
    std::lock_guard<std::mutex> lock(t.lock);
    Module* m = LocalTableFindLocked(t, hLibModule);
    if (!m || m->loads == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    m->loads--;
    return TRUE;
}

DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
    std::u16string path;
    {
        auto& t = Modules();
        std::lock_guard<std::mutex> lock(t.lock);
        Module* m = hModule ? LocalTableFindLocked(t, hModule) : nullptr;
        path = (m && m->loads > 0) ? u"\\Windows\\" + m->name : ProgramPath();
    }
    if (!lpFilename || nSize == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    DWORD n = (DWORD)path.size();
    // "\Windows\ddraw.dll" has 18 characters: nSize 19 holds it whole, while 18 cuts it to 17 and
    // sets ERROR_INSUFFICIENT_BUFFER.
    if (n >= nSize) n = nSize - 1;
    path.copy((char16_t*)lpFilename, n);
    lpFilename[n] = 0;
    SetLastError(n < path.size() ? ERROR_INSUFFICIENT_BUFFER : ERROR_SUCCESS);
    return n;
}
