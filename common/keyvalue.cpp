// Values after keys in the one-line records other programs leave in the registry,
// "temp=21;wind=5".
#include "common/helpers.h"

#include "text/wnumber.h"
#include "text/wstring.h"

namespace {

constexpr int kMaxValue = 30;

// Where the value after the first complete match of key starts; null when none.
LPCWSTR FindValue(LPCWSTR text, LPCWSTR key) {
    if (!text || !key || !key[0]) return nullptr;
    for (LPCWSTR p = text; *p; p++) {
        if (*p != key[0]) continue;
        size_t i = 1;
        while (key[i] && p[i] == key[i])
            i++;
        if (!key[i]) return p + i;
    }
    return nullptr;
}

// Copies the value (up to a zero, a semicolon or 30 characters) and terminates it.
void CopyValue(LPCWSTR value, LPWSTR out) {
    int n = 0;
    if (value)
        while (n < kMaxValue && value[n] && value[n] != u';') {
            out[n] = value[n];
            n++;
        }
    out[n] = 0;
}

} // namespace

int GetKeyValueInt(LPCWSTR text, LPCWSTR key) {
    LPCWSTR value = FindValue(text, key);
    if (!value) return 0;
    WCHAR buf[kMaxValue + 1];
    CopyValue(value, buf);
    WCHAR* end = nullptr;
    LONG n = wcstol(buf, &end, 10);
    return end == buf ? 0 : (int)n;
}

void GetKeyValueText(LPCWSTR text, LPCWSTR key, LPWSTR buffer) {
    if (!buffer) return;
    CopyValue(FindValue(text, key), buffer);
}
