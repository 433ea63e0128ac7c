// Fuzzing LoadImageFile and LoadAnimatedGif with any bytes under each decoder's
// signature. Not part of the test run; how to build and run it is in README.md here.
#include "common/fuzz/image_input.h"
#include "ipc/link.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string g_folder;

void RemoveFolder() {
    std::error_code ec;
    std::filesystem::remove_all(g_folder, ec);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* tmp = getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/veyra-fuzz-XXXXXX";
    if (!mkdtemp(tmpl.data())) abort();
    g_folder = tmpl;
    std::filesystem::create_directory(g_folder + "/fs");
    atexit(RemoveFolder); // the fuzzer ends by exit() at its time limit
    LinkSetDeviceFolder(g_folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Display display;
    display.screen_width = display.logical_width = 480;
    display.screen_height = display.logical_height = 800;
    if (!RunImageInput(g_folder + "/fs", display, data, size)) abort();
    return 0;
}
