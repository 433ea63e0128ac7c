// The phone's profile.ini: what kind of phone it is. Read by the device and by the
// layer inside each program (screen size, dpi, OS version, optional libraries).
#pragma once

#include <map>
#include <string>

struct PhoneProfile {
    int screen_width = 480;
    int screen_height = 800;
    int dpi = 192;
    int orientation = 0; // degrees the screen is turned from its natural portrait
    std::string oem_info = "Emulated Phone";
    std::string platform_type = "PocketPC";
    int os_major = 5, os_minor = 2, os_build = 21234; // 6.1 reports 5.2
    bool wm65 = false;
    int battery_percent = 80;
    int ac_line = 0; // 0 battery, 1 external power, 255 unknown
    std::string operator_name = "Emulated Mobile";
    int led_count = 2;
    // Every key as written, "section.key" -> value, for areas with settings of their own.
    std::map<std::string, std::string> values;
};

// Parses an INI text ("[section]", "key = value", ";" comments). Unknown keys are kept.
PhoneProfile ProfileParse(const std::string& text);
bool ProfileLoadFile(const std::string& path, PhoneProfile& out);
// Whether every number the phone uses is within its range; error names the first that is
// not, with its key and range.
bool ProfileCheck(const PhoneProfile& p, std::string& error);
// A value by "section.key", or fallback.
std::string ProfileValue(const PhoneProfile& p, const std::string& key,
                         const std::string& fallback);
int ProfileInt(const PhoneProfile& p, const std::string& key, int fallback);
bool ProfileBool(const PhoneProfile& p, const std::string& key, bool fallback);

// The profile of the phone this program runs on, read once (defaults without a phone).
const PhoneProfile& LinkProfile();
