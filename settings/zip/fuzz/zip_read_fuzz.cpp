// libFuzzer entry: every input goes through ZipFuzzOne on a phone folder of its own.
#include "ipc/link.h"
#include "zip_fuzz_check.h"

#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dir = [] {
        std::string base = std::filesystem::temp_directory_path().string() + "/zip-fuzz-XXXXXX";
        std::string made = mkdtemp(base.data());
        std::filesystem::create_directories(made + "/fs");
        LinkSetDeviceFolder(made);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        });
        return made;
    }();
    ZipFuzzOne(dir, data, size);
    return 0;
}
