// A program whose global object still closes a file and a key while the program exits,
// as the suite's logs do. Exits 0 when that works.
#include "file/files.h"
#include "kernel/handle.h"
#include "registry/registry.h"

#include <cstdlib>

struct ClosesAtExit {
    HANDLE file = INVALID_HANDLE_VALUE;
    HKEY key = 0;
    ~ClosesAtExit() {
        DWORD written = 0;
        WriteFile(file, "quit", 4, &written, nullptr);
        CloseHandle(file);
        RegCloseKey(key);
    }
};

// Constructed before the layer's tables are first used, so destroyed after them
// unless the layer keeps them alive.
ClosesAtExit g_closes;

int main() {
    g_closes.file = CreateFileW(u"\\exit.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, 0);
    if (g_closes.file == INVALID_HANDLE_VALUE) return 2;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Exit", 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &g_closes.key, nullptr) != ERROR_SUCCESS)
        return 3;
    return 0;
}
