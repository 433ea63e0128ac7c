/*
 * Converts text between UTF-16 and either UTF-8 or Windows-1252. Both directions take the same
 * path: check the arguments, check the code page, settle the input length, convert the whole text
 * into a temporary string, then hand it to Deliver. Since the output is complete before the
 * caller's buffer is touched, a size query and a real conversion agree, and a short buffer is left
 * as it was. No state is kept between calls apart from the last error.
 */
#include "text/codepage.h"

#include "base/errors.h"
#include "text/utf.h"

#include <string>

namespace {

// 0x80..0x9F of Windows-1252. The five unassigned bytes map to the C1 controls of the
// same value, so every byte survives a round trip.
constexpr char16_t HIGH_CONTROLS[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool IsAnsiCodePage(UINT cp) {
    return cp == CP_ACP || cp == CP_OEMCP || cp == CP_1252;
}

// Common tail of both directions: the return convention for the converted text.
template <typename Unit> int Deliver(const std::basic_string<Unit>& text, Unit* dst, int dstLen) {
    // The result is an int, so a longer text could not be reported.
    if (text.size() > size_t(INT32_MAX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int n = int(text.size());
    if (dstLen == 0) return n;
    if (n > dstLen) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // Adds no terminator of its own; the text holds one just when it was part of the input.
    text.copy(dst, text.size());
    return n;
}

bool CheckArgs(const void* src, int srcLen, const void* dst, int dstLen) {
    // A null output is accepted with a size of 0, which is how the caller asks for the needed
    // size.
    if (!src || srcLen == 0 || srcLen < -1 || dstLen < 0 || (dstLen > 0 && !dst)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

} // namespace

WCHAR AnsiCharToWide(char c) {
    // Where char is signed, 0xE9 would be -23 and miss both range tests, so the byte is made
    // unsigned first.
    unsigned char b = (unsigned char)c;
    return (b >= 0x80 && b < 0xA0) ? HIGH_CONTROLS[b - 0x80] : WCHAR(b);
}

int WideCharToAnsi(WCHAR c) {
    // 0x80..0x9F is left to the table search: U+20AC is found at index 0 and gives 0x80, U+0081 at
    // index 1 gives 0x81, and U+0080 is not there and gives -1.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
    for (int i = 0; i < 32; ++i) {
        if (HIGH_CONTROLS[i] == c) return 0x80 + i;
    }
    return -1;
}

int MultiByteToWideChar(UINT codePage, DWORD, LPCSTR src, int srcLen, LPWSTR dst, int dstLen) {
    if (!CheckArgs(src, srcLen, dst, dstLen)) return 0;
    if (codePage != CP_UTF8 && !IsAnsiCodePage(codePage)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t len = srcLen == -1 ? std::char_traits<char>::length(src) + 1 : size_t(srcLen);
    std::u16string text;
    if (codePage == CP_UTF8) {
        text = Utf8ToUtf16(std::string_view(src, len));
    } else {
        text.resize(len);
        for (size_t i = 0; i < len; ++i)
            text[i] = AnsiCharToWide(src[i]);
    }
    return Deliver(text, dst, dstLen);
}

int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR src, int srcLen, LPSTR dst, int dstLen,
                        LPCSTR defaultChar, LPBOOL usedDefaultChar) {
    if (!CheckArgs(src, srcLen, dst, dstLen)) return 0;
    if (codePage != CP_UTF8 && !IsAnsiCodePage(codePage)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t len = srcLen == -1 ? std::char_traits<char16_t>::length(src) + 1 : size_t(srcLen);
    std::string text;
    bool usedDefault = false;
    if (codePage == CP_UTF8) {
        text = Utf16ToUtf8(std::u16string_view(src, len));
    } else {
        char fallback = defaultChar ? *defaultChar : '?';
        text.resize(len);
        for (size_t i = 0; i < len; ++i) {
            int b = WideCharToAnsi(src[i]);
            if (b < 0) usedDefault = true;
            text[i] = b < 0 ? fallback : char(b);
        }
    }
    // Stored before Deliver, so the caller learns of replaced characters even from a size query or
    // a buffer that is too small. For UTF-8 it is FALSE.
    if (usedDefaultChar) *usedDefaultChar = usedDefault ? TRUE : FALSE;
    return Deliver(text, dst, dstLen);
}
