#include "ipc/profile.h"

#include "ipc/link.h"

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

int ProfileInt(const PhoneProfile& p, const std::string& key, int fallback) {
    auto it = p.values.find(key);
    if (it == p.values.end() || it->second.empty()) return fallback;
    char* end = nullptr;
    long v = strtol(it->second.c_str(), &end, 0);
    return (end && *end == 0) ? (int)v : fallback;
}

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
        if (line.front() == '[' && line.back() == ']') {
            section = Trim(line.substr(1, line.size() - 2));
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = Trim(line.substr(0, eq));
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
    p.os_major = 5;
    p.os_minor = 2;
    p.os_build = ProfileInt(p, "system.build", p.wm65 ? 23090 : 21234);
    p.battery_percent = ProfileInt(p, "battery.percent", p.battery_percent);
    p.ac_line = ProfileInt(p, "battery.ac", p.ac_line);
    p.operator_name = ProfileValue(p, "phone.operator", p.operator_name);
    p.led_count = ProfileInt(p, "leds.count", p.led_count);
    return p;
}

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
    std::call_once(once, [] {
        std::string folder = LinkDeviceFolder();
        if (!folder.empty()) ProfileLoadFile(folder + "/profile.ini", profile);
    });
    return profile;
}
