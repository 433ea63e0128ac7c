// Key paths as people write them: a root name, then the keys below it.
#include "registry/registry_ops.h"

namespace {

// Compares the part of a path before its first backslash, in any ASCII case, with three short and
// three long root names, and hands back the root handle and the rest as a view into the caller's
// text. Nothing is written for an unknown root.
bool SameAscii(std::u16string_view a, const char* b) {
    size_t n = strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; i++) {
        char16_t c = a[i];
        // Only the path's side is folded, so b must be given in upper case.
        if (c >= u'a' && c <= u'z') c = (char16_t)(c - u'a' + u'A');
        if (c != (char16_t)b[i]) return false;
    }
    return true;
}

} // namespace

bool RegParseKeyPath(std::u16string_view path, HKEY* root, std::u16string_view* subkey) {
    size_t slash = path.find(u'\\');
    // Without a backslash, slash is npos and head is the whole path, so "hklm" alone gives an
    // empty subkey.
    std::u16string_view head = path.substr(0, slash);
    std::u16string_view rest =
        slash == std::u16string_view::npos ? std::u16string_view() : path.substr(slash + 1);
    if (SameAscii(head, "HKCU") || SameAscii(head, "HKEY_CURRENT_USER"))
        *root = HKEY_CURRENT_USER;
    else if (SameAscii(head, "HKLM") || SameAscii(head, "HKEY_LOCAL_MACHINE"))
        *root = HKEY_LOCAL_MACHINE;
    else if (SameAscii(head, "HKCR") || SameAscii(head, "HKEY_CLASSES_ROOT"))
        *root = HKEY_CLASSES_ROOT;
    else
        return false;
    *subkey = rest;
    return true;
}

const char* RegRootShortName(HKEY root) {
    if (root == HKEY_CURRENT_USER) return "HKCU";
    if (root == HKEY_LOCAL_MACHINE) return "HKLM";
    if (root == HKEY_CLASSES_ROOT) return "HKCR";
    return "?";
}
