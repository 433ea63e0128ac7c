// The program's debug log: UTF-16 lines "hh:mm:ss \t<free memory> \t<text>" ending CR LF,
// next to the executable, with up to nine older logs kept while debugging is on.
#pragma once

#include "base/types.h"

#include <cstdarg>

struct LogFile {
    HANDLE file = 0; // 0: not open
    LogFile() = default;
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;
};

// A line, CR LF included, is at most this many characters; longer texts are cut.
constexpr int LogLineLimit = 260;

bool PathExists(LPCWSTR path);
// Creates (truncates) file_name in the program's folder, rotating the older logs first
// when the settings' DebugOn is set, and writes the byte-order mark.
void OpenLogFile(LogFile& log, LPCWSTR file_name);
// Creates (empties) the log with no byte-order mark and no older copies: the settings
// program's and the browser's. The name is placed as ProgramFilePath places it.
void OpenFreshLogFile(LogFile& log, LPCWSTR name);
void WriteLogLine(LogFile& log, LPCWSTR text);
// head then text and CR LF as one line of at most limit characters (LogLineLimit at
// most), the text cut to fit: the programs' own line formats.
void WriteLogLineAfter(LogFile& log, LPCWSTR head, LPCWSTR text, size_t limit);
// printf-style into one line of the host's log, through the host's line writer.
void WriteLog(LPCWSTR format, ...);
void WriteLogV(LPCWSTR format, va_list args);
// Writes "quit" (through the host's line writer when it has one), flushes and closes.
void CloseLogFile(LogFile& log);
