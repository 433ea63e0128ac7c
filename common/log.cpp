// The debug log: opening with rotation of the older logs, bounded lines, closing.
#include "common/log.h"

#include "common/helpers.h"
#include "common/host.h"

#include "file/files.h"
#include "kernel/kernel.h"
#include "process/modules.h"
#include "registry/state.h"
#include "system/system.h"
#include "text/wprintf.h"
#include "text/wstring.h"
#include "time/time.h"

#include <cstdarg>

namespace {

// Room for a numbered suffix (".9") after the log's path.
constexpr size_t kSuffixRoom = 2;

// path + ".n" into out (MAX_PATH characters).
void Numbered(LPCWSTR path, int n, WCHAR* out) {
    swprintf(out, MAX_PATH, u"%s.%d", path, n);
}

void Rotate(LPCWSTR path) {
    WCHAR from[MAX_PATH], to[MAX_PATH];
    for (int n = 8; n >= 1; n--) {
        Numbered(path, n, from);
        if (!PathExists(from)) continue;
        Numbered(path, n + 1, to);
        DeleteFileW(to);
        MoveFileW(from, to);
    }
    if (PathExists(path)) {
        Numbered(path, 1, to);
        DeleteFileW(to);
        MoveFileW(path, to);
    }
}

// The log's path: the program's folder with file_name in place of the program's name.
// False when it would not fit a path with a numbered suffix.
bool LogPath(LPCWSTR file_name, WCHAR* path) {
    WCHAR module[MAX_PATH];
    DWORD n = GetModuleFileNameW(0, module, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return false;
    module[n] = 0;
    WCHAR* slash = wcsrchr(module, u'\\');
    size_t folder = slash ? (size_t)(slash - module) + 1 : 0;
    size_t name = wcslen(file_name);
    if (folder + name + kSuffixRoom >= MAX_PATH) return false;
    for (size_t i = 0; i < folder; i++)
        path[i] = module[i];
    for (size_t i = 0; i <= name; i++)
        path[folder + i] = file_name[i];
    return true;
}

} // namespace

LogFile::~LogFile() {
    CloseLogFile(*this);
}

bool PathExists(LPCWSTR path) {
    return path && path[0] && GetFileAttributesW(path) != 0xFFFFFFFFu;
}

void OpenLogFile(LogFile& log, LPCWSTR file_name) {
    WCHAR path[MAX_PATH];
    if (!file_name || !LogPath(file_name, path)) return;
    DWORD debug = 0;
    if (FAILED(
            RegistryGetDWORD(HKEY_CURRENT_USER, u"Software\\Kestrin\\Veyra", u"DebugOn", &debug)))
        debug = 0;
    if (debug) Rotate(path);
    HANDLE h =
        CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
    if (h == INVALID_HANDLE_VALUE || h == 0) return;
    log.file = h;
    static const BYTE bom[2] = {0xFF, 0xFE};
    DWORD written = 0;
    WriteFile(h, bom, 2, &written, nullptr);
}

void OpenFreshLogFile(LogFile& log, LPCWSTR name) {
    WCHAR path[MAX_PATH];
    if (!ProgramFilePath(name, path)) return;
    HANDLE h =
        CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
    if (h == INVALID_HANDLE_VALUE || h == 0) return;
    log.file = h;
}

void WriteLogLineAfter(LogFile& log, LPCWSTR head, LPCWSTR text, size_t limit) {
    if (!log.file) return;
    WCHAR line[LogLineLimit + 1];
    if (limit > LogLineLimit) limit = LogLineLimit;
    size_t n = head ? wcsnlen(head, limit - 2) : 0;
    for (size_t i = 0; i < n; i++)
        line[i] = head[i];
    // The text is cut so that the whole line, CR LF included, stays within the limit.
    size_t len = text ? wcsnlen(text, limit - 2 - n) : 0;
    for (size_t i = 0; i < len; i++)
        line[n + i] = text[i];
    line[n + len] = u'\r';
    line[n + len + 1] = u'\n';
    DWORD written = 0;
    WriteFile(log.file, line, (DWORD)((n + len + 2) * 2), &written, nullptr);
}

void WriteLogLine(LogFile& log, LPCWSTR text) {
    if (!log.file) return;
    SYSTEMTIME t{};
    GetLocalTime(&t);
    MEMORYSTATUS memory{};
    memory.dwLength = sizeof memory;
    GlobalMemoryStatus(&memory);
    WCHAR head[64];
    swprintf(head, 64, u"%02d:%02d:%02d \t%d \t", t.wHour, t.wMinute, t.wSecond,
             (int)memory.dwAvailPhys);
    // Room for a terminator too, as the phone's line buffer has.
    WriteLogLineAfter(log, head, text, LogLineLimit - 1);
}

void WriteLog(LPCWSTR format, ...) {
    va_list ap;
    va_start(ap, format);
    WriteLogV(format, ap);
    va_end(ap);
}

void WriteLogV(LPCWSTR format, va_list args) {
    LogFile* log = g_common_host.log;
    if (!log || !format) return;
    if (g_common_host.debug_lines_only && !HostDebugOn()) return;
    WCHAR text[256];
    _vsnwprintf(text, 256, format, args);
    text[255] = 0;
    if (g_common_host.write_line)
        g_common_host.write_line(*log, text);
    else
        WriteLogLine(*log, text);
}

void CloseLogFile(LogFile& log) {
    if (!log.file) return;
    if (g_common_host.write_line)
        g_common_host.write_line(log, u"quit");
    else
        WriteLogLine(log, u"quit");
    FlushFileBuffers(log.file);
    CloseHandle(log.file);
    // Cleared, so that a second close (the destructor after an explicit one) does not
    // write into a handle that may by then name another file.
    log.file = 0;
}
