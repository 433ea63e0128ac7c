/*
 * Reads registry-style value lines into a fixed set of slots and writes the filled slots to the
 * settings key. The row of a name in kThemeRegNames is also its index in present, text and byte,
 * which ties the steps together. ParseThemeReg looks up one name after another, and each lookup
 * scans the file from its start, so line order has no effect and the first matching line wins. The
 * clock folder rule is applied by the import, not by the parse.
 */
#include "theme_reg_text.h"

#include "settings_schema.h"
#include "theme_clock_folder.h"

#include "file/crt_file.h"
#include "registry/registry.h"
#include "text/wprintf.h"
#include "text/wstring.h"

#include <vector>

// The order is fixed: ImportThemeReg knows the two clock folders by their indexes 1 and 3. The
// limit and cut of the byte rows are not used.
const ThemeRegName kThemeRegNames[THEME_REG_COUNT] = {
    {u"TimeFormat", ThemeRegText, 19, true},
    {u"ClockPath", ThemeRegText, MAX_PATH - 1, false},
    {u"Time2Format", ThemeRegText, 19, true},
    {u"Clock2Path", ThemeRegText, MAX_PATH - 1, false},
    {u"Wallpaper", ThemeRegText, MAX_PATH - 1, false},
    {u"WallpaperL", ThemeRegText, MAX_PATH - 1, false},
    {u"SliderPosition", ThemeRegByte, 0, false},
    {u"SlideTextMirror", ThemeRegByte, 0, false},
    {u"TopmostCurtain", ThemeRegByte, 0, false},
    {u"TopCurtain", ThemeRegByte, 0, false},
    {u"BottomCurtain", ThemeRegByte, 0, false},
    {u"CurtainAlpha", ThemeRegByte, 0, false},
    {u"TextShadow", ThemeRegByte, 0, false},
    {u"TextSize", ThemeRegByte, 0, false},
    {u"AppointmentLine", ThemeRegByte, 0, false},
    {u"AlignAppointment", ThemeRegByte, 0, false},
    {u"LockSound", ThemeRegText, MAX_PATH - 1, false},
    {u"UnlockSound", ThemeRegText, MAX_PATH - 1, false},
};

int ThemeRegIndex(LPCWSTR name) {
    for (int i = 0; i < THEME_REG_COUNT; i++)
        if (SettingNameEquals(kThemeRegNames[i].name, name)) return i;
    return -1;
}

namespace {

int HexDigit(WCHAR c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// One line of the file into line (without its end); false at the end of the file. A line
// longer than THEME_REG_LINE_MAX comes back as too_long, its rest read away.
bool ReadLine(FILE* file, std::vector<WCHAR>& line, bool* too_long) {
    *too_long = false;
    if (!fgetws(line.data(), (int)line.size(), file)) return false;
    size_t n = wcslen(line.data());
    bool ended = n > 0 && line[n - 1] == u'\n';
    // A full buffer without LF means that the line goes on. The last line of a file may also lack
    // its LF, but as long as it leaves room in the buffer it counts as complete.
    if (!ended && n + 1 >= line.size()) {
        // Longer than the buffer: skip to the line's end.
        *too_long = true;
        std::vector<WCHAR> rest(256);
        // Without this the next read would start in the middle of the line and could take its tail
        // for a value line.
        while (fgetws(rest.data(), (int)rest.size(), file)) {
            size_t m = wcslen(rest.data());
            if (m > 0 && rest[m - 1] == u'\n') break;
        }
    }
    return true;
}

} // namespace

long ReadRegTextValue(FILE* file, LPCWSTR prefix, WCHAR* out, size_t limit) {
    // Cleared before the first return, so a failed lookup never leaves an old value behind.
    if (out && limit) out[0] = 0;
    if (!file || !prefix || !*prefix) return -1;
    fseek(file, 0, SEEK_SET);
    size_t prefix_len = wcslen(prefix);
    // Room for the longest line, its LF and the terminator.
    std::vector<WCHAR> line(THEME_REG_LINE_MAX + 2);
    bool first = true, too_long = false;
    while (ReadLine(file, line, &too_long)) {
        const WCHAR* text = line.data();
        // The mark arrives as the first character of the first line and would spoil the prefix
        // comparison there.
        if (first && text[0] == 0xFEFF) text++;
        first = false;
        if (too_long || wcsncmp(text, prefix, prefix_len) != 0) continue;
        const WCHAR* value = text + prefix_len;
        size_t n = 0;
        while (value[n] && value[n] != u'\r' && value[n] != u'\n')
            n++;
        if (out && limit) {
            // Only the copy is shortened; the returned n stays whole, so the caller can see that
            // something was cut.
            size_t keep = n < limit - 1 ? n : limit - 1;
            for (size_t i = 0; i < keep; i++)
                out[i] = value[i];
            out[keep] = 0;
        }
        return (long)n;
    }
    return -1;
}

void ParseThemeReg(FILE* file, ThemeRegValues* values) {
    *values = ThemeRegValues{};
    WCHAR prefix[64];
    // The longest path, 259 characters, its closing quote and the terminator need 261 units.
    WCHAR raw[MAX_PATH + 2];
    for (int i = 0; i < THEME_REG_COUNT; i++) {
        const ThemeRegName& def = kThemeRegNames[i];
        if (def.kind == ThemeRegText) {
            swprintf(prefix, 64, u"\"%s\"=\"", def.name);
            long n = ReadRegTextValue(file, prefix, raw, MAX_PATH + 2);
            // A lone closing quote gives n = 1 and thus an empty but present text; n = 0 has not
            // even the quote and counts as absent.
            if (n <= 0) continue;
            // The last character is the closing quote (a line without one loses its last).
            size_t len = (size_t)n - 1;
            if (len > def.limit) {
                if (!def.cut) continue;
                len = def.limit;
            }
            // len is at most 259 here, even when n counts more characters than raw received.
            raw[len] = 0;
            StringCchCopyW(values->text[i], MAX_PATH, raw);
            values->present[i] = true;
        } else {
            swprintf(prefix, 64, u"\"%s\"=hex:", def.name);
            WCHAR hex[4];
            if (ReadRegTextValue(file, prefix, hex, 4) <= 0) continue;
            int hi = HexDigit(hex[0]);
            if (hi < 0) continue;
            int lo = HexDigit(hex[1]);
            // With one digit, as in hex:3, the second position holds the terminator and the value
            // is 3; hex:12 gives 1 * 16 + 2 = 18.
            DWORD v = lo < 0 ? (DWORD)hi : (DWORD)(hi * 16 + lo);
            // Clamped while still a DWORD, before the value is narrowed to a byte.
            if (const SettingDef* s = FindSetting(def.name)) {
                if (v < s->range_min) v = s->range_min;
                if (v > s->range_max) v = s->range_max;
            }
            values->byte[i] = (BYTE)v;
            values->present[i] = true;
        }
    }
}

bool ImportThemeReg(const ThemeRegValues& values) {
    HKEY key = 0;
    DWORD disposition = 0;
    // Creates the key when it is missing, so a first import works without earlier settings.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, &disposition) != ERROR_SUCCESS)
        return false;
    bool ok = true;
    for (int i = 0; i < THEME_REG_COUNT; i++) {
        if (!values.present[i]) continue;
        const ThemeRegName& def = kThemeRegNames[i];
        LONG r;
        if (def.kind == ThemeRegText) {
            // A refused folder keeps whatever the registry holds and does not count as a failure.
            if ((i == 1 || i == 3) && !IsThemeClockFolder(values.text[i])) continue;
            // The terminator is not counted: "HH:mm" is written as 10 bytes.
            DWORD bytes = (DWORD)(wcslen(values.text[i]) * sizeof(WCHAR));
            r = RegSetValueExW(key, def.name, 0, REG_SZ, (const BYTE*)values.text[i], bytes);
        } else {
            r = RegSetValueExW(key, def.name, 0, REG_BINARY, &values.byte[i], 1);
        }
        // The remaining values are still written, so false can follow a partial import.
        if (r != ERROR_SUCCESS) ok = false;
    }
    RegCloseKey(key);
    return ok;
}
