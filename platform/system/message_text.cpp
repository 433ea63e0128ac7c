/*
 * Looks up an error code in a fixed table of UTF-8 texts and hands the text out as UTF-16.
 * FormatMessageW checks the flags, finds the text through SystemMessageText, adds the line end and
 * then fills either the caller's buffer or one it allocates. LocalFree is the other half of that
 * allocation. Failures go through Fail, which sets the last error.
 */
#include "system/message_text.h"

#include "file/files.h"
#include "process/process.h"
#include "text/utf.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// The text is stored without CR LF, which FormatMessageW adds when the flags call for it.
struct MessageText {
    DWORD code;
    const char* text;
};

// Every code the layer reports, and the two the display set-up sets itself.
constexpr MessageText kTexts[] = {
    {ERROR_SUCCESS, "The operation completed successfully."},
    {ERROR_INVALID_FUNCTION, "Incorrect function."},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
    {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough storage is available to process this command."},
    {ERROR_OUTOFMEMORY, "Not enough storage is available to complete this operation."},
    {ERROR_NO_MORE_FILES, "There are no more files."},
    {ERROR_WRITE_FAULT, "The system cannot write to the specified device."},
    {ERROR_READ_FAULT, "The system cannot read from the specified device."},
    {ERROR_SHARING_VIOLATION,
     "The process cannot access the file because it is being used by another process."},
    {ERROR_HANDLE_EOF, "Reached the end of the file."},
    {ERROR_NOT_SUPPORTED, "The request is not supported."},
    {ERROR_FILE_EXISTS, "The file exists."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {100, "Cannot create another system semaphore."},
    {102, "The semaphore is set and cannot be closed."},
    {ERROR_BROKEN_PIPE, "The pipe has been ended."},
    {ERROR_DISK_FULL, "There is not enough space on the disk."},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
    {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect."},
    {ERROR_MOD_NOT_FOUND, "The specified module could not be found."},
    {ERROR_PROC_NOT_FOUND, "The specified procedure could not be found."},
    {ERROR_NEGATIVE_SEEK,
     "An attempt was made to move the file pointer before the beginning of the file."},
    {ERROR_DIR_NOT_EMPTY, "The directory is not empty."},
    {ERROR_BAD_PATHNAME, "The specified path is invalid."},
    {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists."},
    {ERROR_BAD_EXE_FORMAT, "The program is not a valid application."},
    {ERROR_MORE_DATA, "More data is available."},
    {ERROR_NO_MORE_ITEMS, "No more data is available."},
    {ERROR_DIRECTORY, "The directory name is invalid."},
    {ERROR_NOT_OWNER, "Attempt to release mutex not owned by caller."},
    {ERROR_MR_MID_NOT_FOUND, "The system cannot find message text for the message number."},
    {ERROR_INVALID_FLAGS, "Invalid flags."},
    {ERROR_BADKEY, "The configuration registry key is invalid."},
    {ERROR_CANTOPEN, "The configuration registry key could not be opened."},
    {ERROR_CANTREAD, "The configuration registry key could not be read."},
    {ERROR_CANTWRITE, "The configuration registry key could not be written."},
    {ERROR_KEY_DELETED, "Illegal operation attempted on a registry key that has been marked "
                        "for deletion."},
    {ERROR_DEVICE_NOT_CONNECTED, "The device is not connected."},
    {ERROR_INVALID_WINDOW_HANDLE, "Invalid window handle."},
    {ERROR_CLASS_ALREADY_EXISTS, "Class already exists."},
    {ERROR_CLASS_DOES_NOT_EXIST, "Class does not exist."},
    {ERROR_TIMEOUT, "This operation returned because the timeout period expired."},
};

// Returns 0, FormatMessageW's failure result, so a check can set the error and leave in one
// statement.
DWORD Fail(DWORD error) {
    SetLastError(error);
    return 0;
}

} // namespace

// The result points into the static table: it stays valid and must not be freed.
const char* SystemMessageText(DWORD code) {
    for (auto& t : kTexts)
        if (t.code == code) return t.text;
    return nullptr;
}

// Must stay paired with the malloc in FormatMessageW. A null pointer is accepted, as free ignores
// it.
LPVOID LocalFree(LPVOID hMem) {
    free(hMem);
    return nullptr;
}

// The source, language and arguments are ignored: the text is English and no inserts are filled
// in.
DWORD FormatMessageW(DWORD dwFlags, LPCVOID, DWORD dwMessageId, DWORD, LPWSTR lpBuffer, DWORD nSize,
                     va_list*) {
    // A null lpBuffer is refused in both modes, as even the allocating one stores its pointer
    // there.
    if (!(dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) ||
        (dwFlags & (FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_FROM_HMODULE)) || !lpBuffer)
        return Fail(ERROR_INVALID_PARAMETER);
    const char* text = SystemMessageText(dwMessageId);
    if (!text) return Fail(ERROR_MR_MID_NOT_FOUND);
    std::u16string t = Utf8ToUtf16(text);
    // Only the full mask 0xFF drops the line end; a width such as 40 in those bits still gets CR
    // LF.
    if ((dwFlags & FORMAT_MESSAGE_MAX_WIDTH_MASK) != FORMAT_MESSAGE_MAX_WIDTH_MASK) t += u"\r\n";
    WCHAR* out = lpBuffer;
    if (dwFlags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        // Here nSize is a minimum, not a limit. "Access is denied." with CR LF has 19 characters,
        // so nSize 0 allocates 20 and nSize 64 allocates 64.
        size_t n = std::max<size_t>(nSize, t.size() + 1);
        out = (WCHAR*)malloc(n * sizeof(WCHAR));
        // The caller's pointer is not written in this case, so there is nothing to free.
        if (!out) return Fail(ERROR_NOT_ENOUGH_MEMORY);
        *(WCHAR**)lpBuffer = out;
    } else if (nSize < t.size() + 1) {
        // The text is never cut short: for those 19 characters an nSize of 19 fails with the
        // buffer untouched, while 20 succeeds and returns 19.
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::copy(t.begin(), t.end(), out);
    // Both branches above made room for this terminator, which the returned length leaves out.
    out[t.size()] = 0;
    return (DWORD)t.size();
}
