/*
 * Turns result codes into texts and holds the last result of each half. Both ZipResultText
 * overloads first replace ZipLastResult by the stored value of their half, then find the text with
 * TextOf and copy it with Deliver. The two atomics are the only changing state, and the functions
 * here just read them.
 */
#include "zip_result.h"

#include <cstring>

std::atomic<ZipResult> g_zipReaderLastResult{ZipSuccess};
std::atomic<ZipResult> g_zipWriterLastResult{ZipSuccess};

namespace {

struct ResultText {
    ZipResult code;
    const char* text;
};

// TextOf searches this table from the top. A code without a row gets the unknown text, so a new
// constant needs a row here.
constexpr ResultText kTexts[] = {
    {ZipSuccess, "Success"},
    {ZipCannotDuplicate, "Culdn't duplicate handle"},
    {ZipCannotOpen, "Couldn't create/open file"},
    {ZipOutOfMemory, "Failed to allocate memory"},
    {ZipWriteFailed, "Error writing to file"},
    {ZipEntryNotFound, "File not found in the zipfile"},
    {ZipMoreData, "Still more data to unzip"},
    {ZipCorrupt, "Zipfile is corrupt or not a zipfile"},
    {ZipReadFailed, "Error reading file"},
    {ZipPasswordRequired, "Correct password required"},
    {ZipBadArguments, "Caller: faulty arguments"},
    {ZipNotMemoryArchive, "Caller: can only get memory of a memory zipfile"},
    {ZipMemoryTooSmall, "Caller: not enough space allocated for memory zipfile"},
    {ZipPreviousError, "Caller: there was a previous error"},
    {ZipAlreadyEnded, "Caller: additions to the zip have already been ended"},
    {ZipSizeMismatch, "Zip-bug: the anticipated size turned out wrong"},
    {ZipPartlyExtracted, "Caller: the file had already been partially unzipped"},
    {ZipMixedUse, "Caller: mixing creation and opening of zip"},
    {ZipNotInitialised, "Zip-bug: internal initialisation not completed"},
    {ZipCannotSeek, "Zip-bug: trying to seek the unseekable"},
    {ZipMethodChanged, "Zip-bug: tried to change mind, but not allowed"},
    {ZipFlateError, "Zip-bug: an internal error during flation"},
};

const char* TextOf(ZipResult code, bool narrow) {
    // The narrow form skips the search for this one code and so reports it as unknown.
    if (!(narrow && code == ZipPasswordRequired))
        for (const ResultText& t : kTexts)
            if (t.code == code) return t.text;
    return "unknown zip result code";
}

// The texts are ASCII, so each byte is one character in either form.
template <typename Char> int Deliver(const char* text, Char* buffer, DWORD capacity) {
    int length = int(std::strlen(text));
    if (buffer && capacity) {
        // capacity is at least 1 here, so the subtraction cannot wrap. "Success" with capacity 4
        // is cut to "Suc" and the NUL, yet 7 is returned; a caller can pass a null buffer first
        // and then provide room for the returned length plus 1.
        DWORD n = DWORD(length) < capacity - 1 ? DWORD(length) : capacity - 1;
        for (DWORD i = 0; i < n; ++i)
            buffer[i] = Char(text[i]);
        buffer[n] = 0;
    }
    return length;
}

} // namespace

int ZipResultText(ZipResult code, WCHAR* buffer, DWORD capacity) {
    // Loaded once, so text and length agree even if another thread stores a new result meanwhile.
    if (code == ZipLastResult) code = g_zipReaderLastResult.load();
    return Deliver(TextOf(code, false), buffer, capacity);
}

int ZipResultText(ZipResult code, char* buffer, DWORD capacity) {
    if (code == ZipLastResult) code = g_zipWriterLastResult.load();
    return Deliver(TextOf(code, true), buffer, capacity);
}
