// The registry text writer: one WriteFile per line and one for its CR LF.
#include "text_file.h"

#include "common/log.h"

#include "file/files.h"
#include "kernel/kernel.h"
#include "process/modules.h"
#include "text/wprintf.h"
#include "text/wstring.h"

#include <cstdarg>

// Returns the file it was given, so a caller can open and write in one expression.
TextFile& OpenTextFile(TextFile& file, LPCWSTR name) {
    WCHAR path[MAX_PATH];
    if (!ProgramFilePath(name, path)) {
        WriteLog(u"Cannot make %s: the path is too long", name ? name : u"");
        file.file = INVALID_HANDLE_VALUE;
        return file;
    }
    // Share mode 0: nobody else can open the file until it is closed, so a reader such as the zip
    // writer has to wait for CloseTextFile.
    file.file =
        CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
    static const BYTE bom[2] = {0xFF, 0xFE};
    DWORD written = 0;
    if (file.file && file.file != INVALID_HANDLE_VALUE) WriteFile(file.file, bom, 2, &written, 0);
    return file;
}

void WriteTextLine(TextFile& file, LPCWSTR text) {
    if (!file.file || !text) return;
    static const WCHAR crlf[2] = {u'\r', u'\n'};
    DWORD written = 0;
    // The length is in bytes, two for each UTF-16 unit, and leaves out the closing zero.
    WriteFile(file.file, text, (DWORD)(wcslen(text) * 2), &written, nullptr);
    WriteFile(file.file, crlf, sizeof crlf, &written, nullptr);
}

void WriteTextLineF(TextFile& file, LPCWSTR format, ...) {
    if (!file.file || !format) return;
    WCHAR line[TEXT_LINE_CHARS];
    va_list ap;
    va_start(ap, format);
    int n = _vsnwprintf(line, TEXT_LINE_CHARS, format, ap);
    va_end(ap);
    if (n < 0) {
        WriteLog(u"Left out a line: too long");
        return;
    }
    WriteTextLine(file, line);
}

// Two hex digits: CurtainAlpha 32 becomes "CurtainAlpha"=hex:20.
void WriteRegByteLine(TextFile& file, LPCWSTR name, BYTE value) {
    WriteTextLineF(file, u"\"%s\"=hex:%02x", name, (unsigned)value);
}

// Eight hex digits: 17 becomes dword:00000011.
void WriteRegDwordLine(TextFile& file, LPCWSTR name, DWORD value) {
    WriteTextLineF(file, u"\"%s\"=dword:%08x", name, (unsigned)value);
}

void WriteRegStringLine(TextFile& file, LPCWSTR name, LPCWSTR text) {
    // A null text is written as an empty value, not left out.
    if (!text) text = u"";
    for (LPCWSTR p = text; *p; p++)
        if (*p < 0x20) {
            WriteLog(u"Left out %s: control character", name);
            return;
        }
    WriteTextLineF(file, u"\"%s\"=\"%s\"", name, text);
}

// Leaves the handle in the struct, so it may be called once per opened file.
void CloseTextFile(TextFile& file) {
    if (!file.file || file.file == INVALID_HANDLE_VALUE) return;
    FlushFileBuffers(file.file);
    CloseHandle(file.file);
}

void CloseAndClearTextFile(TextFile& file) {
    CloseTextFile(file);
    file.file = 0;
}
