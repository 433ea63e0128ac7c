// The browser's log "veyrac.log" (created anew at every start, no byte-order mark, no older
// copies) and its small text helpers.
#pragma once

#include "base/types.h"
#include "common/log.h"
#include "font/font.h"

void OpenBrowserLogFile(LogFile& log, LPCWSTR name);
// "hh:mm:ss \t<free memory> \t<text>" CR LF, cut to 260 characters with its CR LF.
void WriteBrowserLogLine(LogFile& log, LPCWSTR text);
// printf-style into one line of the program's log (the one the common host names, through
// its line writer).
void WriteBrowserLog(LPCWSTR format, ...);

// What follows the last occurrence of the path's first character (the path without that
// character when it occurs only once), into out of out_size characters, always terminated.
void GetPathTail(LPCWSTR path, LPWSTR out, size_t out_size);
// A Tahoma font of that height and weight; the caller deletes it.
HFONT CreateBrowserFont(LONG height, LONG weight);
