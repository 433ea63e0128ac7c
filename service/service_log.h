// The service's own debug log "Corvel2.log" beside its program: UTF-16 with a byte-order
// mark, one line "HH:MM:SS \t<text>\r\n" per call, "quit" as the last line at exit. The
// file is created at every start; older logs are kept (".1" to ".9") only while
// debugging is on.
#pragma once

#include "base/types.h"

struct ServiceLog {
    HANDLE file; // 0: not open
    ~ServiceLog();
};

extern ServiceLog g_service_log;

constexpr size_t SERVICE_LOG_LINE_CHARS = 260; // a whole line with its terminator
constexpr size_t SERVICE_LOG_TEXT_CHARS = 256; // the formatted text with its terminator

// Builds the path from the program's own folder, rotates when DebugOn is set in the
// settings key, creates the file (create-always) and writes the byte-order mark. A file
// that cannot be created leaves logging off for the run.
void OpenServiceLog(ServiceLog& log, LPCWSTR file_name);
// One line; nothing when the log is not open. A text too long for a line is cut.
void WriteServiceLogLine(ServiceLog& log, LPCWSTR text);
// Formats into 256 characters (a longer result is cut) and writes it to the global log.
void WriteServiceLog(LPCWSTR format, ...);
// As WriteServiceLog, only while the DebugOn setting is on: most lines of the service.
void DebugLog(LPCWSTR format, ...);
// Writes "quit" and closes the log (the destructor does this at exit).
void CloseServiceLog(ServiceLog& log);

// The log path for a program path and a file name: the file name in place of everything
// after the program path's last backslash (the name alone when there is none). False when
// the result does not fit into out_chars.
bool ServiceLogPath(LPCWSTR program_path, LPCWSTR file_name, WCHAR* out, size_t out_chars);
