/*
 * Reads the phone's INI settings into a PhoneProfile and checks their numbers. ProfileParse first
 * collects every key as text in the values map, then fills the typed fields from that map, with
 * the struct's defaults as fallbacks. Ranges are a separate step: parsing does not apply them, so
 * a caller that needs them enforced must run ProfileCheck on the result. LinkProfile keeps one
 * profile for the process, loaded from the device folder on first use.
 */
#include "ipc/profile.h"

#include "ipc/link.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

static std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

std::string ProfileValue(const PhoneProfile& p, const std::string& key,
                         const std::string& fallback) {
    auto it = p.values.find(key);
    return it == p.values.end() ? fallback : it->second;
}

// A whole number, decimal or 0x hex, within [lo, hi]; false for anything else.
static bool ParseNumber(const std::string& text, long long lo, long long hi, long long& out) {
    if (text.empty()) return false;
    const char* s = text.c_str();
    bool negative = *s == '-';
    if (negative || *s == '+') s++;
    // A leading zero does not mean octal: "010" is ten.
    int base = (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) ? 16 : 10;
    if (base == 16) s += 2;
    // strtoull would itself skip blanks and take another sign, so a digit is required here; this
    // turns away "--5", "- 5" and a bare "0x".
    if (!isxdigit((unsigned char)*s)) return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long v = strtoull(s, &end, base);
    // Trailing characters are refused, as in "480px" or "12ab". Values above LLONG_MAX go too, so
    // the cast and the negation below cannot overflow.
    if (errno == ERANGE || *end != 0 || v > (unsigned long long)LLONG_MAX) return false;
    out = negative ? -(long long)v : (long long)v;
    return out >= lo && out <= hi;
}

int ProfileInt(const PhoneProfile& p, const std::string& key, int fallback) {
    auto it = p.values.find(key);
    if (it == p.values.end() || it->second.empty()) return fallback;
    // Up to 0xFFFFFFFF, so that flag words keep their 32 bits.
    long long v = 0;
    // Going through uint32_t keeps the bit pattern: "0xFFFFFFFF" parses as 4294967295 and returns
    // -1, while "4294967296" is out of range and gives the fallback.
    return ParseNumber(it->second, INT_MIN, UINT32_MAX, v) ? (int)(uint32_t)v : fallback;
}

// The words are matched in lower case only; "Yes", an empty value or anything else gives the
// fallback.
bool ProfileBool(const PhoneProfile& p, const std::string& key, bool fallback) {
    std::string v = ProfileValue(p, key, "");
    if (v == "1" || v == "yes" || v == "true" || v == "on") return true;
    if (v == "0" || v == "no" || v == "false" || v == "off") return false;
    return fallback;
}

PhoneProfile ProfileParse(const std::string& text) {
    PhoneProfile p;
    std::istringstream in(text);
    std::string line, section;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        // A section lasts until the next header; keys before the first one are stored without a
        // prefix.
        if (line.front() == '[' && line.back() == ']') {
            section = Trim(line.substr(1, line.size() - 2));
            continue;
        }
        // Splits at the first '=', so a value may contain more of them. A ';' after a value is not
        // a comment: "480 ; wide" stays whole, and ProfileInt then falls back.
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = Trim(line.substr(0, eq));
        // A repeated key overwrites the earlier one, so the last line wins.
        p.values[section.empty() ? key : section + "." + key] = Trim(line.substr(eq + 1));
    }
    p.screen_width = ProfileInt(p, "screen.width", p.screen_width);
    p.screen_height = ProfileInt(p, "screen.height", p.screen_height);
    p.dpi = ProfileInt(p, "screen.dpi", p.dpi);
    p.orientation = ProfileInt(p, "screen.orientation", p.orientation);
    p.oem_info = ProfileValue(p, "system.oem", p.oem_info);
    p.platform_type = ProfileValue(p, "system.platform", p.platform_type);
    std::string os = ProfileValue(p, "system.os", "6.1");
    p.wm65 = os == "6.5";
    // Windows Mobile 2003 reports 4.21; 6.x reports 5.2.
    p.os_major = os == "4.21" ? 4 : 5;
    p.os_minor = os == "4.21" ? 21 : 2;
    // The default build depends on wm65, so the OS must be settled first; an explicit system.build
    // overrides it.
    p.os_build = ProfileInt(p, "system.build", p.wm65 ? 23090 : 21234);
    p.battery_percent = ProfileInt(p, "battery.percent", p.battery_percent);
    p.ac_line = ProfileInt(p, "battery.ac", p.ac_line);
    p.operator_name = ProfileValue(p, "phone.operator", p.operator_name);
    p.led_count = ProfileInt(p, "leds.count", p.led_count);
    return p;
}

namespace {

// The numbers a phone can have; anything else is refused before the phone starts.
struct NumberRange {
    const char* key;
    long long lo, hi;
    long long step; // the value must be a multiple of it
};
// Bounds are long long because some reach UINT32_MAX, beyond an int. Each key needs a dot, which
// ProfileCheck uses to split section from name in its message.
const NumberRange kRanges[] = {
    {"screen.width", 64, 2048, 1},
    {"screen.height", 64, 2048, 1},
    {"screen.dpi", 48, 640, 1},
    {"screen.orientation", 0, 270, 90},
    {"system.build", 0, 99999, 1},
    {"battery.percent", 0, 100, 1},
    {"battery.ac", 0, 255, 1},
    {"leds.count", 0, 32, 1},
    {"clock.utc_offset_minutes", -720, 840, 1},
    {"imaging.decode_pending", 0, 1000, 1},
    {"ddraw.caps", 0, UINT32_MAX, 1},
    {"ddraw.vidmem_free", 0, UINT32_MAX, 1},
    {"raw.format", 0, 255, 1},
};

} // namespace

bool ProfileCheck(const PhoneProfile& p, std::string& error) {
    for (const NumberRange& r : kRanges) {
        auto it = p.values.find(r.key);
        // Missing and empty values pass, since ProfileInt uses its fallback for both.
        if (it == p.values.end() || it->second.empty()) continue;
        long long v = 0;
        // For screen.orientation, 180 passes (180 % 90 is 0), while 45 lies within 0 to 270 but
        // leaves 45 and is reported. The loop stops at the first bad key.
        if (ParseNumber(it->second, r.lo, r.hi, v) && v % r.step == 0) continue;
        std::string key = r.key;
        size_t dot = key.find('.');
        error = "profile.ini: [" + key.substr(0, dot) + "] " + key.substr(dot + 1) + " = " +
                it->second + " is out of range (" + std::to_string(r.lo) + " to " +
                std::to_string(r.hi) +
                (r.step > 1 ? ", a multiple of " + std::to_string(r.step) : std::string()) + ")";
        return false;
    }
    return true;
}

// When the file cannot be opened, out is left as it was, which is how LinkProfile keeps its
// defaults.
bool ProfileLoadFile(const std::string& path, PhoneProfile& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::stringstream ss;
    ss << f.rdbuf();
    out = ProfileParse(ss.str());
    return true;
}

const PhoneProfile& LinkProfile() {
    static std::once_flag once;
    static PhoneProfile& profile = *new PhoneProfile; // never destroyed
    // Threads arriving during the load wait for it. The folder is read only this once, so one set
    // later does not change the profile.
    std::call_once(once, [] {
        std::string folder = LinkDeviceFolder();
        if (!folder.empty()) ProfileLoadFile(folder + "/profile.ini", profile);
    });
    return profile;
}
