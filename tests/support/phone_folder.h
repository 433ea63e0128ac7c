// A phone folder without a running phone: the file calls need only DIR/fs.
#pragma once

#include "ipc/link.h"
#include "test_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

struct PhoneFolder {
    std::string dir;
    std::string fs;
    PhoneFolder() {
        dir = TestMakeTempFolder("files");
        fs = dir + "/fs";
        std::filesystem::create_directories(fs);
        LinkSetDeviceFolder(dir);
    }
    ~PhoneFolder() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Creates a host file below fs/ (folders on the way too).
    void Put(const std::string& rel, const std::string& data = "x") const {
        std::filesystem::path p = fs + "/" + rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << data;
    }
    std::string Read(const std::string& rel) const {
        std::ifstream f(fs + "/" + rel, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    bool Exists(const std::string& rel) const {
        return std::filesystem::exists(std::filesystem::symlink_status(fs + "/" + rel));
    }
};
