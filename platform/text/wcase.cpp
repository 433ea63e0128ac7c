/*
 * Maps case and tests character classes by comparing against fixed ranges, with no tables and no
 * locale. The two case mappings are the base: a character counts as upper or lower mainly because
 * the opposite mapping changes it, and the letter, alphanumeric and punctuation tests build on
 * that. A change to a mapping therefore also shifts the classes, and iswctype gathers them all
 * into one bit mask.
 */
#include "text/wcase.h"

namespace {

// Upper/lower pairs that sit on adjacent code points (upper even or odd, as given).
bool InAlternating(WCHAR c, WCHAR first, WCHAR last) {
    // Tests the range only; the callers add the parity test that tells upper from lower.
    return c >= first && c <= last;
}

} // namespace

WCHAR towlower(WCHAR c) {
    if (c < 0x80) return (c >= u'A' && c <= u'Z') ? WCHAR(c + 0x20) : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return WCHAR(c + 0x20);
    if (c == 0x178) return 0xFF;
    // Must stay ahead of the even/odd rule below, which would turn 0x130 into 0x131. The same
    // holds for 0x131 in towupper.
    if (c == 0x130) return u'i';
    if ((InAlternating(c, 0x100, 0x137) || InAlternating(c, 0x14A, 0x177)) && c % 2 == 0)
        return WCHAR(c + 1);
    // Here the upper-case letter is the odd one, so 0x139 gives 0x13A. The ranges leave out 0x138
    // and 0x149, which have no partner.
    if ((InAlternating(c, 0x139, 0x148) || InAlternating(c, 0x179, 0x17E)) && c % 2 == 1)
        return WCHAR(c + 1);
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return WCHAR(c + 0x20);
    if (c >= 0x410 && c <= 0x42F) return WCHAR(c + 0x20);
    if (c >= 0x400 && c <= 0x40F) return WCHAR(c + 0x50);
    return c;
}

WCHAR towupper(WCHAR c) {
    if (c < 0x80) return (c >= u'a' && c <= u'z') ? WCHAR(c - 0x20) : c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return WCHAR(c - 0x20);
    if (c == 0xFF) return 0x178;
    if (c == 0x131) return u'I';
    // Subtracting 0x20 would give 0x3A2, which is no letter. The mapping does not round-trip:
    // towlower(0x3A3) is 0x3C3.
    if (c == 0x3C2) return 0x3A3; // final sigma
    if ((InAlternating(c, 0x101, 0x137) || InAlternating(c, 0x14B, 0x177)) && c % 2 == 1)
        return WCHAR(c - 1);
    if ((InAlternating(c, 0x13A, 0x148) || InAlternating(c, 0x17A, 0x17E)) && c % 2 == 0)
        return WCHAR(c - 1);
    if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) return WCHAR(c - 0x20);
    if (c >= 0x430 && c <= 0x44F) return WCHAR(c - 0x20);
    if (c >= 0x450 && c <= 0x45F) return WCHAR(c - 0x50);
    return c;
}

int iswspace(WCHAR c) {
    return c == u' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x2028 ||
           c == 0x2029 || c == 0x3000 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x1680 || c == 0xFEFF;
}

int iswdigit(WCHAR c) {
    return c >= u'0' && c <= u'9';
}

int iswxdigit(WCHAR c) {
    return iswdigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

int iswupper(WCHAR c) {
    return towlower(c) != c;
}
int iswlower(WCHAR c) {
    // These three are lower-case letters that towupper leaves unchanged, so they are named here.
    return towupper(c) != c || c == 0xDF || c == 0x138 || c == 0x149;
}

int iswalpha(WCHAR c) {
    if (c < 0x80) return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    if (c < 0xC0) return c == 0xAA || c == 0xB5 || c == 0xBA;
    if (c == 0xD7 || c == 0xF7) return 0;
    // Beyond Latin-1: letters of the scripts with case mapping, plus the CJK and Hangul
    // blocks, which are letters without case.
    return iswupper(c) || iswlower(c) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x3040 && c <= 0x30FF) ||
           (c >= 0x5D0 && c <= 0x5EA) || (c >= 0x620 && c <= 0x64A);
}

int iswalnum(WCHAR c) {
    return iswalpha(c) || iswdigit(c);
}

int iswcntrl(WCHAR c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

int iswpunct(WCHAR c) {
    if (c < 0x80) return c > 0x20 && c < 0x7F && !iswalnum(c);
    if (c < 0xC0) return c > 0xA0 && !iswalpha(c);
    return c == 0xD7 || c == 0xF7 || (c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x205E) ||
           (c >= 0x3001 && c <= 0x3003);
}

int iswctype(WCHAR c, WORD mask) {
    WORD m = 0;
    if (iswupper(c)) m |= _UPPER;
    if (iswlower(c)) m |= _LOWER;
    // Letters get a bit of their own, so that caseless ones such as CJK still match _ALPHA.
    if (iswalpha(c)) m |= 0x100;
    if (iswdigit(c)) m |= _DIGIT;
    if (iswspace(c)) m |= _SPACE;
    if (iswpunct(c)) m |= _PUNCT;
    if (iswcntrl(c)) m |= _CONTROL;
    if (c == u' ' || c == u'\t') m |= _BLANK;
    if (iswxdigit(c)) m |= _HEX;
    return m & mask;
}
