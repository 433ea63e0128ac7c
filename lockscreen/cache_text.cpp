/*
 * Reads registry values written by another program, which may change or be malformed at any
 * moment, and turns times into display text. Texts pass through ReadCacheText, which asks for the
 * size, reads and then cuts; numbers and times pass through ReadFixed, which insists on the exact
 * size. A false result means the value is unusable, while an empty text with true means it exists
 * but cannot be shown. The functions share no state.
 */
#include "cache_text.h"

#include "lock_globals.h"
#include "text/wstring.h"
#include "time/format.h"

#include <vector>

bool ReadCacheText(HKEY key, LPCWSTR name, size_t max_chars, std::u16string& out) {
    // The service may rewrite the value between the size and the read: one retry.
    for (int attempt = 0; attempt < 2; attempt++) {
        DWORD type = 0, bytes = 0;
        if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS ||
            type != REG_SZ)
            return false;
        // Checked before allocating, so a huge value costs no memory. It still counts as present.
        if (bytes > kCacheTextMaxChars * sizeof(WCHAR)) {
            out.clear();
            return true;
        }
        // The extra element also covers an odd size: 5 bytes give 2 + 1 elements, or 6 bytes,
        // enough for the read.
        std::vector<WCHAR> buffer(bytes / sizeof(WCHAR) + 1, 0); // always terminated
        DWORD got = bytes;
        LONG rc = RegQueryValueExW(key, name, nullptr, &type, (LPBYTE)buffer.data(), &got);
        // The value grew after its size was asked for, so the next round asks again. If it happens
        // twice, the text ends up empty below.
        if (rc == ERROR_MORE_DATA) continue;
        if (rc != ERROR_SUCCESS || type != REG_SZ) return false;
        // A stored text need not end in a terminator, so the search stops at the bytes actually
        // read.
        size_t n = wcsnlen(buffer.data(), got / sizeof(WCHAR));
        out.assign(buffer.data(), n < max_chars ? n : max_chars);
        return true;
    }
    out.clear();
    return true;
}

bool ReadKeyText(HKEY root, LPCWSTR subkey, LPCWSTR name, size_t max_chars, std::u16string& out) {
    HKEY key = 0;
    if (RegOpenKeyExW(root, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    bool ok = ReadCacheText(key, name, max_chars, out);
    RegCloseKey(key);
    return ok;
}

// The value's type is not checked, only that it fills data exactly; a shorter or longer one fails.
static bool ReadFixed(HKEY key, LPCWSTR name, void* data, DWORD size) {
    DWORD type = 0, got = size;
    return RegQueryValueExW(key, name, nullptr, &type, (LPBYTE)data, &got) == ERROR_SUCCESS &&
           got == size;
}

bool ReadCacheFileTime(HKEY key, LPCWSTR name, FILETIME& out) {
    return ReadFixed(key, name, &out, sizeof out);
}

bool ReadCacheDword(HKEY key, LPCWSTR name, DWORD& out) {
    return ReadFixed(key, name, &out, sizeof out);
}

bool ReadCacheByte(HKEY key, LPCWSTR name, BYTE& out) {
    return ReadFixed(key, name, &out, 1);
}

std::u16string AppointmentTimeText(const LockGlobals& g, const SYSTEMTIME& st) {
    WCHAR text[64] = u"";
    if (!GetTimeFormatW(LOCALE_SYSTEM_DEFAULT, 0, &st, g.settings.AppointmentTimeFormat, text, 64))
        return u"";
    _wcsupr(text);
    return text;
}

std::u16string AppointmentDateText(const LockGlobals& g, const SYSTEMTIME& st) {
    WCHAR text[DATE_FORMAT_CHARS] = u"";
    // An empty setting selects the user's own short date, and with it the user's locale instead of
    // the system's.
    const WCHAR* format = g.settings.AppointmentDateFormat;
    int n = format[0]
                ? GetDateFormatW(LOCALE_SYSTEM_DEFAULT, 0, &st, format, text, DATE_FORMAT_CHARS)
                : GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, text,
                                 DATE_FORMAT_CHARS);
    return n ? text : u"";
}
