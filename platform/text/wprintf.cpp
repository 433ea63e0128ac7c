/*
 * Formats printf-style UTF-16 text into a bounded buffer. Format walks the format string, lets
 * ParseSpec read what follows a '%', fetches the argument and passes it to a formatter, which
 * builds a prefix and a body for Emit to pad. All output goes through Sink, which stops storing at
 * the capacity but goes on counting, so the length returned is that of the uncut text. The public
 * functions differ only in how they turn that length into a result. Arguments must be consumed
 * strictly in format order, since one shared list feeds every helper.
 */
#include "text/wprintf.h"

#include "text/codepage.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// A va_list that helper functions can consume in turn.
struct Args {
    // va_list is an array type on some platforms. Wrapped in a struct and passed by reference, it
    // gives every helper the same position in the arguments.
    va_list ap;
};

struct Sink {
    WCHAR* buf;
    size_t cap;
    size_t len = 0; // characters the whole text needs

    void Put(WCHAR c) {
        // One place is kept back for the terminator, which Format writes at the end. With cap 0
        // nothing is stored.
        if (len + 1 < cap) buf[len] = c;
        ++len;
    }
    void Repeat(WCHAR c, int n) {
        for (; n > 0 && len + 1 < cap; --n)
            Put(c);
        // The part that no longer fits is added in one step, so a huge width costs no long loop. A
        // negative n does nothing.
        if (n > 0) len += size_t(n);
    }
};

enum class Size { Default, Char, Short, Int32, Int64, Pointer, LongDouble, Narrow, Wide };

struct Spec {
    bool left = false, plus = false, space = false, alt = false, zero = false;
    int width = 0;
    int precision = -1; // -1: none
    Size size = Size::Default;
};

// Writes prefix (sign, 0x) and body padded to the width. Zero padding goes between them.
void Emit(Sink& out, const Spec& spec, std::u16string_view prefix, std::u16string_view body,
          bool zeroPadAllowed) {
    // Zero or negative when the text already fills the width; Repeat then adds nothing, and the
    // text is never cut to the width.
    int pad = spec.width - int(prefix.size() + body.size());
    if (!spec.left && !(spec.zero && zeroPadAllowed)) out.Repeat(u' ', pad);
    for (WCHAR c : prefix)
        out.Put(c);
    if (!spec.left && spec.zero && zeroPadAllowed) out.Repeat(u'0', pad);
    for (WCHAR c : body)
        out.Put(c);
    if (spec.left) out.Repeat(u' ', pad);
}

void FormatInteger(Sink& out, const Spec& spec, uint64_t magnitude, bool negative, bool isSigned,
                   int radix, bool upper) {
    const char* digitSet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    // Ample for 64-bit values, as the smallest radix used is 8, which needs 22 digits.
    char16_t digits[64];
    int n = 0;
    // With precision 0 the value 0 prints no digits at all, as in C.
    if (!(spec.precision == 0 && magnitude == 0)) {
        do {
            digits[n++] = char16_t(digitSet[magnitude % radix]);
            magnitude /= radix;
        } while (magnitude);
    }
    bool wasZero = n == 0 || (n == 1 && digits[0] == u'0');
    std::u16string body;
    for (int i = n; i < spec.precision; ++i)
        body += u'0';
    for (int i = n - 1; i >= 0; --i)
        body += digits[i];
    // The octal mark is a leading zero, added only if precision has not already put one there.
    if (radix == 8 && spec.alt && (body.empty() || body[0] != u'0')) body.insert(0, 1, u'0');

    std::u16string prefix;
    if (negative)
        prefix = u"-";
    else if (isSigned && spec.plus)
        prefix = u"+";
    else if (isSigned && spec.space)
        prefix = u" ";
    // The 0x mark goes into the prefix so that zero padding falls behind it: "%#06x" with 255
    // gives "0x00ff". Zero gets no mark.
    if (radix == 16 && spec.alt && !wasZero) prefix += upper ? u"0X" : u"0x";
    // A given precision turns the 0 flag off, as in C; the padding is then spaces.
    Emit(out, spec, prefix, body, spec.precision < 0);
}

int64_t SignedArg(Args& a, Size size) {
    switch (size) {
    case Size::Char:
        // char and short arrive promoted to int, so they must be fetched as int and narrowed
        // afterwards: 300 with hh gives 44.
        return (signed char)va_arg(a.ap, int);
    case Size::Short:
        return (short)va_arg(a.ap, int);
    case Size::Int64:
        return va_arg(a.ap, long long);
    case Size::Pointer:
        return va_arg(a.ap, intptr_t);
    default:
        return va_arg(a.ap, int);
    }
}

uint64_t UnsignedArg(Args& a, Size size) {
    switch (size) {
    case Size::Char:
        return (unsigned char)va_arg(a.ap, unsigned);
    case Size::Short:
        return (unsigned short)va_arg(a.ap, unsigned);
    case Size::Int64:
        return va_arg(a.ap, unsigned long long);
    case Size::Pointer:
        return va_arg(a.ap, uintptr_t);
    default:
        return va_arg(a.ap, unsigned);
    }
}

// The C library does the digits; padding and the phone's three-digit exponent are ours.
void FormatFloat(Sink& out, const Spec& spec, double v, char conv) {
    // Width, '-' and '0' are left out of this format because Emit applies them after the exponent
    // has been widened.
    std::string f = "%";
    if (spec.plus) f += '+';
    if (spec.space) f += ' ';
    if (spec.alt) f += '#';
    if (spec.precision >= 0) f += "." + std::to_string(spec.precision);
    f += conv;
    int n = std::snprintf(nullptr, 0, f.c_str(), v);
    if (n < 0) return;
    std::string text(size_t(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), f.c_str(), v);
    text.resize(size_t(n));

    // False for infinities and NaN, whose difference is NaN. They have no exponent to widen and
    // are not padded with zeros.
    bool finite = v - v == 0;
    if (finite && conv != 'a' && conv != 'A') {
        size_t e = text.find_first_of("eE");
        if (e != std::string::npos && e + 1 < text.size()) {
            // Counts the digits after the 'e' and its sign: "1.5e+05" has two, so one zero is
            // inserted to give "1.5e+005".
            size_t digits = text.size() - (e + 2);
            if (digits < 3) text.insert(e + 2, 3 - digits, '0');
        }
    }
    std::u16string prefix, body;
    size_t i = 0;
    if (!text.empty() && (text[0] == '-' || text[0] == '+' || text[0] == ' ')) {
        prefix += char16_t(text[0]);
        i = 1;
    }
    if (conv == 'a' || conv == 'A') {
        // Moves the 0x to the prefix, so that zeros are padded after it and not before.
        if (text.size() >= i + 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
            prefix += char16_t(text[i]);
            prefix += char16_t(text[i + 1]);
            i += 2;
        }
    }
    for (; i < text.size(); ++i)
        body += char16_t(text[i]);
    Emit(out, spec, prefix, body, finite);
}

void FormatString(Sink& out, const Spec& spec, Args& a, bool wide) {
    std::u16string body;
    // The loops below test this limit before reading s[i], so text with a precision needs no
    // terminator within that many characters.
    size_t max = spec.precision < 0 ? SIZE_MAX : size_t(spec.precision);
    const void* p = va_arg(a.ap, const void*);
    if (!p) {
        body = std::u16string(u"(null)").substr(0, max);
    } else if (wide) {
        const WCHAR* s = (const WCHAR*)p;
        for (size_t i = 0; i < max && s[i]; ++i)
            body += s[i];
    } else {
        const char* s = (const char*)p;
        for (size_t i = 0; i < max && s[i]; ++i)
            body += AnsiCharToWide(s[i]);
    }
    // The 0 flag is not honoured for text; padding is spaces.
    Emit(out, spec, u"", body, false);
}

// Reads flags, width, precision and size after a '%'. Returns false at a cut-off format.
bool ParseSpec(const WCHAR*& f, Args& a, Spec& spec) {
    // Flags may come in any order and repeat. Leading zeros are taken here, so a literal width
    // starts with a non-zero digit.
    for (;; ++f) {
        if (*f == u'-')
            spec.left = true;
        else if (*f == u'+')
            spec.plus = true;
        else if (*f == u' ')
            spec.space = true;
        else if (*f == u'#')
            spec.alt = true;
        else if (*f == u'0')
            spec.zero = true;
        else
            break;
    }
    if (*f == u'*') {
        spec.width = va_arg(a.ap, int);
        // A negative width from an argument means left-aligned with the positive width. INT32_MIN
        // has no positive counterpart and is clamped.
        if (spec.width < 0) {
            spec.left = true;
            spec.width = spec.width == INT32_MIN ? INT32_MAX : -spec.width;
        }
        ++f;
    } else {
        // Once the value is above 100000000 further digits are skipped, so the multiplication
        // cannot overflow an int.
        for (; *f >= u'0' && *f <= u'9'; ++f)
            spec.width = spec.width > 100000000 ? spec.width : spec.width * 10 + (*f - u'0');
    }
    if (*f == u'.') {
        ++f;
        spec.precision = 0;
        if (*f == u'*') {
            spec.precision = va_arg(a.ap, int);
            // A negative precision from an argument counts as none given, while a bare '.' means
            // 0.
            if (spec.precision < 0) spec.precision = -1;
            ++f;
        } else {
            for (; *f >= u'0' && *f <= u'9'; ++f)
                spec.precision =
                    spec.precision > 100000000 ? spec.precision : spec.precision * 10 + (*f - u'0');
        }
    }
    // Longer size marks are tested before their own beginnings: hh before h, ll before l, I64 and
    // I32 before I. Each test stops at the first mismatch, so nothing past the terminator is read.
    if (f[0] == u'h' && f[1] == u'h')
        spec.size = Size::Char, f += 2;
    else if (f[0] == u'h')
        spec.size = Size::Short, ++f;
    else if (f[0] == u'l' && f[1] == u'l')
        spec.size = Size::Int64, f += 2;
    else if (f[0] == u'l')
        spec.size = Size::Int32, ++f;
    else if (f[0] == u'w')
        spec.size = Size::Wide, ++f;
    else if (f[0] == u'L')
        spec.size = Size::LongDouble, ++f;
    else if (f[0] == u'I' && f[1] == u'6' && f[2] == u'4')
        spec.size = Size::Int64, f += 3;
    else if (f[0] == u'I' && f[1] == u'3' && f[2] == u'2')
        spec.size = Size::Int32, f += 3;
    else if (f[0] == u'I' || f[0] == u'z' || f[0] == u't')
        spec.size = Size::Pointer, ++f;
    else if (f[0] == u'j')
        spec.size = Size::Int64, ++f;
    // f is left on the conversion letter, which Format reads and its loop then steps over.
    return *f != 0;
}

size_t Format(WCHAR* buf, size_t cap, const WCHAR* fmt, va_list ap) {
    Sink out{buf, buf ? cap : 0};
    Args a;
    // Works on a copy, which must be released by the va_end below; every exit from the loop leads
    // there.
    va_copy(a.ap, ap);
    for (const WCHAR* f = fmt; *f; ++f) {
        if (*f != u'%') {
            out.Put(*f);
            continue;
        }
        ++f;
        Spec spec;
        // A format that ends inside a specification drops it: "abc%" prints "abc". The text so far
        // is still terminated.
        if (!ParseSpec(f, a, spec)) break;
        // For text, h means narrow and l or w wide, whatever the letter's case says.
        bool narrowSize = spec.size == Size::Short || spec.size == Size::Char;
        bool wideSize = spec.size == Size::Int32 || spec.size == Size::Wide;
        WCHAR conv = *f;
        switch (conv) {
        case u'%':
            out.Put(u'%');
            break;
        case u'd':
        case u'i': {
            int64_t v = SignedArg(a, spec.size);
            // Negated as unsigned, so that the lowest 64-bit value has a correct magnitude.
            uint64_t m = v < 0 ? 0 - uint64_t(v) : uint64_t(v);
            FormatInteger(out, spec, m, v < 0, true, 10, false);
            break;
        }
        case u'u':
            FormatInteger(out, spec, UnsignedArg(a, spec.size), false, false, 10, false);
            break;
        case u'o':
            FormatInteger(out, spec, UnsignedArg(a, spec.size), false, false, 8, false);
            break;
        case u'x':
        case u'X':
            FormatInteger(out, spec, UnsignedArg(a, spec.size), false, false, 16, conv == u'X');
            break;
        case u'p': {
            Spec p = spec;
            // Pads with zeros to the full pointer size, 16 digits where pointers have 8 bytes, and
            // replaces any precision in the format.
            p.precision = int(2 * sizeof(void*));
            p.alt = false;
            FormatInteger(out, p, uintptr_t(va_arg(a.ap, void*)), false, false, 16, true);
            break;
        }
        case u'c':
        case u'C': {
            int v = va_arg(a.ap, int);
            bool wide = conv == u'c' ? !narrowSize : wideSize;
            WCHAR c = wide ? WCHAR(v) : AnsiCharToWide(char(v));
            // The explicit length of 1 lets a zero character through as part of the text.
            Emit(out, spec, u"", std::u16string_view(&c, 1), false);
            break;
        }
        case u's':
        case u'S':
            FormatString(out, spec, a, conv == u's' ? !narrowSize : wideSize);
            break;
        case u'f':
        case u'F':
        case u'e':
        case u'E':
        case u'g':
        case u'G':
        case u'a':
        case u'A': {
            double v = spec.size == Size::LongDouble ? double(va_arg(a.ap, long double))
                                                     : va_arg(a.ap, double);
            FormatFloat(out, spec, v, char(conv));
            break;
        }
        case u'n':
            // The argument is still taken, so that later conversions read the right ones.
            va_arg(a.ap, void*);
            break; // never writes through the pointer
        default:
            // An unknown letter prints itself and takes no argument of its own.
            out.Put(conv);
            break;
        }
    }
    va_end(a.ap);
    // Ends the text at its length, or in the last place if it was cut.
    if (out.cap > 0) buf[out.len < out.cap ? out.len : out.cap - 1] = 0;
    return out.len;
}

int Bounded(WCHAR* buf, size_t count, const WCHAR* fmt, va_list args) {
    if (!fmt) {
        if (buf && count > 0) buf[0] = 0;
        return -1;
    }
    size_t len = Format(buf, count, fmt, args);
    // A length equal to count is already too long, because the terminator needs a place: four
    // characters with count 4 store three and return -1.
    if (!buf || len >= count || len > size_t(INT32_MAX)) return -1;
    return int(len);
}

} // namespace

int vswprintf(WCHAR* buf, size_t count, const WCHAR* fmt, va_list args) {
    return Bounded(buf, count, fmt, args);
}

int swprintf(WCHAR* buf, size_t count, const WCHAR* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int n = Bounded(buf, count, fmt, args);
    va_end(args);
    return n;
}

int _vsnwprintf(WCHAR* buf, size_t count, const WCHAR* fmt, va_list args) {
    // The measuring call: nothing is stored and only the length is worked out.
    if (!buf && count == 0 && fmt) {
        size_t len = Format(nullptr, 0, fmt, args);
        return len > size_t(INT32_MAX) ? -1 : int(len);
    }
    return Bounded(buf, count, fmt, args);
}

int _snwprintf(WCHAR* buf, size_t count, const WCHAR* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int n = _vsnwprintf(buf, count, fmt, args);
    va_end(args);
    return n;
}

int wvsprintfW(WCHAR* buf, const WCHAR* fmt, va_list args) {
    if (!buf) return 0;
    if (!fmt) {
        buf[0] = 0;
        return 0;
    }
    size_t len = Format(buf, WSPRINTF_LIMIT, fmt, args);
    // When the text is cut, the result is the 1023 characters stored, not the length it needed.
    return int(len < WSPRINTF_LIMIT ? len : WSPRINTF_LIMIT - 1);
}

int wsprintfW(WCHAR* buf, const WCHAR* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int n = wvsprintfW(buf, fmt, args);
    va_end(args);
    return n;
}
