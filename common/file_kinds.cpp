// File kinds by extension.
#include "common/file_kinds.h"

#include "text/wcase.h"
#include "text/wstring.h"

namespace {

bool HasExtension(LPCWSTR name, LPCWSTR dotted) {
    if (!name) return false;
    size_t n = wcslen(name);
    // The last four characters are compared, so dotted must be four long: "a.jpg" is compared from
    // index 1. The length test keeps the pointer inside the name.
    return n >= 4 && _wcsicmp(name + n - 4, dotted) == 0;
}

} // namespace

bool HasJpgExtension(LPCWSTR name) {
    return HasExtension(name, u".jpg");
}
bool HasPngExtension(LPCWSTR name) {
    return HasExtension(name, u".png");
}
bool HasBmpExtension(LPCWSTR name) {
    return HasExtension(name, u".bmp");
}
bool HasGifExtension(LPCWSTR name) {
    return HasExtension(name, u".gif");
}
