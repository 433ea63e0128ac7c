// Registry text files ("veyra Settings.reg", "theme.reg"): UTF-16LE with a byte-order
// mark, CR LF lines, value lines in the registry editor's form.
#pragma once

#include "common/helpers.h"

#include "base/types.h"

struct TextFile {
    HANDLE file = 0; // 0: no file; the invalid handle when it could not be made
};

// The longest line: a quoted value name, "=", and a quoted path of 259 characters.
constexpr size_t TEXT_LINE_CHARS = 400;

// Creates the file (replacing one there) and writes the byte-order mark.
TextFile& OpenTextFile(TextFile& file, LPCWSTR name);
void WriteTextLine(TextFile& file, LPCWSTR text);
// printf rules into a line; a line that does not fit is left out, with a log line.
void WriteTextLineF(TextFile& file, LPCWSTR format, ...);
void WriteRegByteLine(TextFile& file, LPCWSTR name, BYTE value);
void WriteRegDwordLine(TextFile& file, LPCWSTR name, DWORD value);
// A text holding a control character (CR, LF, anything below 0x20) is left out, so that
// it cannot break the file into lines of its own; a log line says so.
void WriteRegStringLine(TextFile& file, LPCWSTR name, LPCWSTR text);
void CloseTextFile(TextFile& file);
// Closes and forgets the handle, so that a later CloseTextFile does nothing.
void CloseAndClearTextFile(TextFile& file);
