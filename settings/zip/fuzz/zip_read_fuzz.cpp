// libFuzzer entry: every input goes through ZipFuzzOne on a phone folder of its own.
#include "ipc/link.h"
#include "zip_fuzz_check.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Never freed, so the clean-up at exit still has it.
const std::string* g_dir = nullptr;

void RemoveFolder() {
    std::error_code ec;
    std::filesystem::remove_all(*g_dir, ec);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!g_dir) {
        std::string base = std::filesystem::temp_directory_path().string() + "/zip-fuzz-XXXXXX";
        g_dir = new std::string(mkdtemp(base.data()));
        std::filesystem::create_directories(*g_dir + "/fs");
        LinkSetDeviceFolder(*g_dir);
        std::atexit(RemoveFolder);
    }
    ZipFuzzOne(*g_dir, data, size);
    return 0;
}
