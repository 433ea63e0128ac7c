// The phone's own programs and libraries as files in \Windows, so that a program that
// looks for them (GetFileAttributesW, FindFirstFileW) finds what starting or loading them
// would find. They are placeholders: starting one is recorded (processes/launch.cpp), and
// a library is loaded from the layer's table of modules as the profile allows.
#include "core/device.h"
#include "file/path_map.h"
#include "processes/processes.h"
#include "text/utf.h"

#include <fstream>
#include <sstream>
#include <unistd.h>

const char kPhoneFilePlaceholder[] = "part of the emulated phone\n";

namespace {

const char16_t* const kPhonePrograms[] = {u"tmail.exe",    u"cprog.exe",    u"tasks.exe",
                                          u"calendar.exe", u"iexplore.exe", u"wmplayer.exe"};

bool IsPlaceholder(const std::string& host) {
    std::ifstream f(host, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return f && s.str() == kPhoneFilePlaceholder;
}

void Ensure(const std::string& root, const std::u16string& name, bool present) {
    std::string host;
    bool exists = false;
    if (PathResolveUnder(root, u"\\Windows\\" + name, true, host, &exists) != 0) return;
    if (present && !exists) {
        std::ofstream(host, std::ios::binary) << kPhoneFilePlaceholder;
    } else if (!present && exists && IsPlaceholder(host)) {
        unlink(host.c_str());
    }
}

void PlacePhoneFiles(uint32_t) {
    std::string root = g_device.folder + "/fs";
    for (const char16_t* p : kPhonePrograms)
        Ensure(root, p, true);
    const std::string prefix = "modules.";
    for (auto& [key, value] : g_device.profile.values) {
        if (key.compare(0, prefix.size(), prefix) != 0) continue;
        Ensure(root, Utf8ToUtf16(key.substr(prefix.size())),
               ProfileBool(g_device.profile, key, true));
    }
}

DEVICE_HOOK(HOOK_START, 20, PlacePhoneFiles);

} // namespace
