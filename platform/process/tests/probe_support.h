// The probe program installed on a test phone, and reading what it reports.
#pragma once

#include "test_phone.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

// Links the probe into the phone's file system at rel (below fs/), as the suite's
// programs are installed.
inline void InstallProbe(const TestPhone& phone, const std::string& rel) {
    std::filesystem::path link = phone.folder + "/fs/" + rel;
    std::filesystem::create_directories(link.parent_path());
    std::filesystem::create_symlink(PROCESS_PROBE, link);
}

// The probe's report \Temp\NAME.txt as key -> value; empty when none came in time.
inline std::map<std::string, std::string> ProbeReport(const TestPhone& phone,
                                                      const std::string& name) {
    std::string path = phone.folder + "/fs/Temp/" + name + ".txt";
    std::map<std::string, std::string> values;
    if (!WaitFor([&] { return std::filesystem::exists(path); }, 10000)) return values;
    std::ifstream f(path);
    std::string line;
    while (std::getline(f, line)) {
        size_t eq = line.find('=');
        if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

inline std::string ReadHostFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}
