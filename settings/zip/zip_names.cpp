/*
 * Converts and checks entry names in both directions. For reading, StoredNameAcceptable vets the
 * raw bytes, DecodeStoredName turns them into UTF-16 and SanitiseEntryName cuts them down to a
 * relative name. Extraction targets and names to be written are refused rather than repaired, and
 * both share ComponentAcceptable as the rule for one path component.
 */
#include "zip_names.h"

#include "text/codepage.h"

#include <cstdint>
#include <vector>

namespace {

constexpr size_t MAX_NAME = 259;

bool IsSeparator(char16_t c) {
    return c == u'\\' || c == u'/';
}

bool ForbiddenInName(char16_t c) {
    return c < 0x20 || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>' ||
           c == u'|';
}

// The component must not be empty, since back() is called on it. Separators are not tested because
// the callers have split on them already.
bool ComponentAcceptable(const std::u16string& c) {
    if (c == u"." || c == u"..") return false;
    // Windows drops trailing dots and spaces, so "a." would end up as the file "a".
    if (c.back() == u'.' || c.back() == u' ') return false;
    for (char16_t ch : c)
        if (ForbiddenInName(ch)) return false;
    return true;
}

// Empty parts are skipped: "a//b\" gives "a" and "b".
std::vector<std::u16string> SplitComponents(const std::u16string& path) {
    std::vector<std::u16string> parts;
    std::u16string part;
    for (char16_t c : path) {
        if (IsSeparator(c)) {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

bool ValidUtf8(const unsigned char* s, size_t n) {
    // The smallest code point for each sequence length. It rejects overlong forms: C0 80 decodes
    // to 0, below the 0x80 that two bytes must reach.
    static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    for (size_t i = 0; i < n;) {
        unsigned c = s[i];
        size_t extra;
        if (c < 0x80)
            extra = 0;
        else if ((c & 0xE0) == 0xC0)
            extra = 1;
        else if ((c & 0xF0) == 0xE0)
            extra = 2;
        else if ((c & 0xF8) == 0xF0)
            extra = 3;
        else
            return false;
        if (extra > n - 1 - i) return false;
        // Masks off the length bits of the lead byte. For C3 A9 this leaves 3, and the loop makes
        // 3 << 6 | 0x29 = 0xE9.
        uint32_t cp = c & (0x7F >> extra);
        for (size_t k = 1; k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            cp = cp << 6 | (s[i + k] & 0x3F);
        }
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

} // namespace

bool StoredNameAcceptable(const char* raw, size_t length) {
    if (length == 0 || length > MAX_NAME) return false;
    // The cast matters where char is signed: a byte of 0x80 or more would be negative and fail the
    // test.
    for (size_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(raw[i]) < 0x20) return false;
    return true;
}

bool DecodeStoredName(const char* raw, size_t length, bool utf8, std::u16string* name) {
    // Checked beforehand because the conversion below runs with flags 0 and does not report
    // malformed bytes.
    if (utf8 && !ValidUtf8(reinterpret_cast<const unsigned char*>(raw), length)) return false;
    WCHAR buffer[MAX_NAME + 1];
    int n = MultiByteToWideChar(utf8 ? CP_UTF8 : CP_OEMCP, 0, raw, int(length), buffer,
                                int(MAX_NAME + 1));
    if (n <= 0 || size_t(n) > MAX_NAME) return false;
    name->assign(buffer, size_t(n));
    return true;
}

// Each pass cuts something off the front and starts again, because a cut can expose another
// prefix: "C:\..\a" becomes "\..\a", then "..\a", then "a". The result can be empty, as for "C:".
void SanitiseEntryName(std::u16string* name) {
    static const char16_t* const kUp[] = {u"\\..\\", u"\\../", u"/../", u"/..\\"};
    for (;;) {
        std::u16string& s = *name;
        if (s.size() >= 2 && s[1] == u':') {
            s.erase(0, 2);
        } else if (!s.empty() && IsSeparator(s[0])) {
            s.erase(0, 1);
        } else if (s.size() >= 3 && s[0] == u'.' && s[1] == u'.' && IsSeparator(s[2])) {
            s.erase(0, 3);
        } else {
            bool dropped = false;
            for (const char16_t* up : kUp) {
                size_t at = s.find(up);
                if (at == std::u16string::npos) continue;
                // Drops everything up to and including the match, not just the parent folder:
                // "a/b/../c" becomes "c".
                s.erase(0, at + 4);
                dropped = true;
                break;
            }
            if (!dropped) return;
        }
    }
}

bool RelativeTargetPath(const std::u16string& target, std::u16string* path) {
    if (target.empty() || IsSeparator(target[0]) || (target.size() >= 2 && target[1] == u':'))
        return false;
    std::vector<std::u16string> parts = SplitComponents(target);
    if (parts.empty()) return false;
    path->clear();
    for (const std::u16string& part : parts) {
        if (!ComponentAcceptable(part)) return false;
        if (!path->empty()) *path += u'\\';
        *path += part;
    }
    return true;
}

bool WriterEntryName(LPCWSTR archiveName, std::string* stored) {
    if (!archiveName) return false;
    std::u16string name(archiveName);
    if (name.empty() || name.size() > MAX_NAME) return false;
    stored->clear();
    std::u16string component;
    for (size_t i = 0; i <= name.size(); ++i) {
        // A separator is assumed after the last character so that the final component is checked
        // too; it is not stored. A name ending in "/" then meets an empty component and is
        // refused.
        char16_t c = i < name.size() ? name[i] : u'/';
        if (IsSeparator(c)) {
            if (component.empty() || !ComponentAcceptable(component)) return false;
            component.clear();
            if (i < name.size()) *stored += '/';
            continue;
        }
        if (c < 0x20 || c > 0x7E) return false;
        component += c;
        *stored += char(c);
    }
    return true;
}
