/*
 * Turns registry values, texts and clock readings into plain values for its callers. A failed
 * registry read comes back as false and a failed date format as an empty text, so callers handle
 * no error codes. The functions share no state.
 */
#include "weather_text.h"

#include "oleaut/variant_time.h"
#include "registry/registry.h"
#include "registry/state.h"
#include "text/wnumber.h"
#include "text/wprintf.h"
#include "time/format.h"
#include "time/time.h"

#include <vector>

bool WeatherRegText(HKEY root, LPCWSTR key, LPCWSTR name, UINT cap, std::u16string* out) {
    // One element more than cap, so that a text of exactly cap characters still has room for its
    // terminator.
    std::vector<WCHAR> buffer(cap + 1, 0);
    if (FAILED(RegistryGetString(root, key, name, buffer.data(), cap + 1))) return false;
    *out = buffer.data();
    return true;
}

bool WeatherRegNumber(HKEY root, LPCWSTR key, LPCWSTR name, DWORD* out) {
    return SUCCEEDED(RegistryGetDWORD(root, key, name, out));
}

bool WeatherKeyExists(HKEY root, LPCWSTR key) {
    HKEY h = 0;
    if (RegOpenKeyExW(root, key, 0, 0, &h) != ERROR_SUCCESS) return false;
    RegCloseKey(h);
    return true;
}

int WeatherInt(std::u16string_view text) {
    // wcstol needs a terminated string and a view does not promise one, hence the copy. "12abc"
    // gives 12.
    std::u16string s(text);
    return (int)wcstol(s.c_str(), nullptr, 10);
}

double WeatherReal(std::u16string_view text) {
    std::u16string s(text);
    return wcstod(s.c_str(), nullptr);
}

std::u16string DegreesPair(int high, int low) {
    WCHAR text[48];
    _snwprintf(text, 48, u"%d\u00B0/%d\u00B0", high, low);
    // _snwprintf writes no terminator when the text fills the buffer.
    text[47] = 0;
    return text;
}

std::u16string TodayText(LPCWSTR picture, DWORD locale) {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    WCHAR text[32] = {};
    if (!GetDateFormatW(locale ? locale : LOCALE_SYSTEM_DEFAULT, 0, &st, picture, text, 32))
        return u"";
    return text;
}

double LocalOleNow() {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    DATE d = 0;
    SystemTimeToVariantTime(&st, &d);
    return d;
}

bool IsIconNumber(std::u16string_view text, size_t max_digits) {
    // With max_digits 2, "07" passes while "123" and "-1" do not.
    if (text.empty() || text.size() > max_digits) return false;
    for (char16_t c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}
