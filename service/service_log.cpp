/*
 * Writes a timestamped UTF-16 log through one global record whose file handle is 0 while closed.
 * OpenServiceLog finds the path, shifts older logs if debugging is on and creates the file; until
 * that succeeds, the writing functions return without effect. WriteServiceLog and DebugLog both
 * format through WriteFormatted, which hands the text to WriteServiceLogLine for the time and line
 * end. Closing sets the handle back to 0, so later calls do nothing.
 */
#include "service_log.h"

#include "service_globals.h"
#include "service_platform.h"

#include <cstdarg>

// Static storage starts zeroed, so the log counts as closed before OpenServiceLog runs.
ServiceLog g_service_log;

// Does nothing after an explicit close, so "quit" is not written twice.
ServiceLog::~ServiceLog() {
    CloseServiceLog(*this);
}

bool ServiceLogPath(LPCWSTR program_path, LPCWSTR file_name, WCHAR* out, size_t out_chars) {
    if (!out || out_chars == 0 || !file_name) return false;
    size_t folder = 0; // characters kept from the program path, its last backslash included
    if (program_path) {
        for (size_t i = 0; program_path[i]; i++)
            if (program_path[i] == u'\\') folder = i + 1;
    }
    size_t name = wcslen(file_name);
    // Counts the terminator: "\App\svc.exe" keeps 5 characters, "a.log" adds 5, so out needs room
    // for 11.
    if (folder + name + 1 > out_chars) return false;
    for (size_t i = 0; i < folder; i++)
        out[i] = program_path[i];
    for (size_t i = 0; i <= name; i++)
        out[folder + i] = file_name[i];
    return true;
}

static bool PathExists(LPCWSTR path) {
    // 0xFFFFFFFF is what GetFileAttributesW returns on failure.
    return path[0] != 0 && GetFileAttributesW(path) != 0xFFFFFFFFu;
}

// The previous log becomes ".1", ".1" becomes ".2" and so on; ".9" is lost.
static void RotateLogs(LPCWSTR path) {
    WCHAR from[MAX_PATH + 4], to[MAX_PATH + 4];
    // Runs downwards so that each target is already vacated: ".8" moves to ".9" before ".7" moves
    // to ".8". Running upwards would move a file onto one not yet shifted.
    for (int n = 8; n >= 1; n--) {
        if (swprintf(from, MAX_PATH + 4, u"%s.%d", path, n) < 0) return;
        if (!PathExists(from)) continue;
        if (swprintf(to, MAX_PATH + 4, u"%s.%d", path, n + 1) < 0) return;
        // MoveFileW fails when the target exists, so the target goes first.
        DeleteFileW(to);
        MoveFileW(from, to);
    }
    if (PathExists(path) && swprintf(to, MAX_PATH + 4, u"%s.1", path) >= 0) {
        DeleteFileW(to);
        MoveFileW(path, to);
    }
}

void OpenServiceLog(ServiceLog& log, LPCWSTR file_name) {
    WCHAR program[MAX_PATH] = {};
    WCHAR path[MAX_PATH];
    if (GetModuleFileNameW(0, program, MAX_PATH) == 0) program[0] = 0;
    // A path cut to the buffer's size may come back without a terminator.
    program[MAX_PATH - 1] = 0;
    if (!ServiceLogPath(program, file_name, path, MAX_PATH)) return;
    DWORD debug = 0;
    // Read straight from the key, so rotation does not depend on the settings copies being loaded.
    // A missing value leaves 0, and the old log is then overwritten.
    RegistryGetDWORD(HKEY_CURRENT_USER, SETTINGS_KEY, u"DebugOn", &debug);
    if (debug) RotateLogs(path);
    HANDLE f =
        CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
    // The failure value is not stored, because the other functions test the handle only against 0.
    if (f == INVALID_HANDLE_VALUE) return;
    const BYTE bom[2] = {0xFF, 0xFE};
    DWORD written = 0;
    WriteFile(f, bom, 2, &written, nullptr);
    log.file = f;
}

void WriteServiceLogLine(ServiceLog& log, LPCWSTR text) {
    if (!log.file) return;
    SYSTEMTIME t;
    GetLocalTime(&t);
    WCHAR line[SERVICE_LOG_LINE_CHARS] = {};
    // Cut the text so that the line's end survives: room for the time and "\r\n".
    int head =
        swprintf(line, SERVICE_LOG_LINE_CHARS, u"%02d:%02d:%02d \t", t.wHour, t.wMinute, t.wSecond);
    if (head < 0) return;
    size_t n = (size_t)head;
    // The time takes 10 characters and the text stops at n = 257. "\r\n" then fills 257 and 258,
    // and 259 stays zero, so at most 247 characters of text fit.
    for (const WCHAR* p = text ? text : u""; *p && n + 3 < SERVICE_LOG_LINE_CHARS; p++)
        line[n++] = *p;
    line[n++] = u'\r';
    line[n++] = u'\n';
    DWORD written = 0;
    WriteFile(log.file, line, (DWORD)(n * sizeof(WCHAR)), &written, nullptr);
}

static void WriteFormatted(LPCWSTR format, va_list args) {
    WCHAR text[SERVICE_LOG_TEXT_CHARS];
    // A result too long for the buffer comes back cut and terminated.
    if (_vsnwprintf(text, SERVICE_LOG_TEXT_CHARS, format, args) < 0)
        text[SERVICE_LOG_TEXT_CHARS - 1] = 0;
    WriteServiceLogLine(g_service_log, text);
}

void WriteServiceLog(LPCWSTR format, ...) {
    if (!g_service_log.file) return;
    va_list args;
    va_start(args, format);
    WriteFormatted(format, args);
    va_end(args);
}

void DebugLog(LPCWSTR format, ...) {
    // Tested before formatting, so a switched-off debug line costs almost nothing.
    if (!g_service_log.file || !g_service.DebugOn) return;
    va_list args;
    va_start(args, format);
    WriteFormatted(format, args);
    va_end(args);
}

void CloseServiceLog(ServiceLog& log) {
    if (!log.file) return;
    WriteServiceLogLine(log, u"quit");
    FlushFileBuffers(log.file);
    CloseHandle(log.file);
    log.file = 0;
}
