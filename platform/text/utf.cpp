/*
 * Converts text between UTF-16 and UTF-8 in both directions. Towards UTF-8, surrogate pairs are
 * joined into one code point, which AppendUtf8 then spreads over one to four bytes. Towards
 * UTF-16, the lead byte fixes the sequence length and the range of the second byte, and results
 * above 0xFFFF are split into a pair again. No state is kept between calls, and scanning goes on
 * after an ill-formed part.
 */
#include "text/utf.h"

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

// Does not check c: callers pass no surrogates and nothing above 0x10FFFF. For example 0x20AC
// gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

} // namespace

std::string Utf16ToUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char16_t c = s[i];
        // The bound is tested before s[i + 1] is read, so a high surrogate at the very end counts
        // as unpaired. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (IsHighSurrogate(c) && i + 1 < s.size() && IsLowSurrogate(s[i + 1])) {
            AppendUtf8(out, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (s[i + 1] - 0xDC00));
            ++i;
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            AppendUtf8(out, REPLACEMENT);
        } else {
            AppendUtf8(out, c);
        }
    }
    return out;
}

std::string Utf16ToUtf8(const WCHAR* s) {
    return s ? Utf16ToUtf8(std::u16string_view(s)) : std::string();
}

// Accepts exactly the well-formed sequences of Unicode (no overlong forms, no encoded
// surrogates, nothing above U+10FFFF). A lead byte with its valid continuation bytes that
// breaks off early is one ill-formed part; a byte that cannot start a sequence is another.
std::u16string Utf8ToUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char b = (unsigned char)s[i];
        if (b < 0x80) {
            out += char16_t(b);
            ++i;
            continue;
        }
        int extra;
        char32_t c;
        unsigned char lo = 0x80, hi = 0xBF; // range allowed for the second byte
        // C0 and C1 are left out because they could only encode values below 0x80, which would be
        // overlong.
        if (b >= 0xC2 && b <= 0xDF) {
            extra = 1, c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2, c = b & 0x0F;
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3, c = b & 0x07;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        } else {
            out += char16_t(REPLACEMENT);
            ++i;
            continue;
        }
        size_t j = i + 1;
        int got = 0;
        for (; got < extra && j < s.size(); ++got, ++j) {
            unsigned char t = (unsigned char)s[j];
            if (t < (got == 0 ? lo : 0x80) || t > (got == 0 ? hi : 0xBF)) break;
            c = (c << 6) | (t & 0x3F);
        }
        // The byte that broke a sequence is not consumed but examined next as a possible start: E2
        // 82 41 gives U+FFFD, then 'A'.
        i = j;
        if (got < extra) {
            out += char16_t(REPLACEMENT);
        } else if (c >= 0x10000) {
            out += char16_t(0xD800 + ((c - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += char16_t(c);
        }
    }
    return out;
}
