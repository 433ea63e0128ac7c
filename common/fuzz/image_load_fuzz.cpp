// Fuzzing LoadImageFile and LoadAnimatedGif with any bytes under each decoder's
// signature. Not part of the test run; how to build and run it is in README.md here.
#include "common/image_load.h"
#include "ipc/link.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

struct Format {
    const char16_t* path;
    const char* host_name;
    std::vector<uint8_t> signature;
};

const Format kFormats[] = {
    {u"\\f.png", "f.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}},
    {u"\\f.jpg", "f.jpg", {0xFF, 0xD8, 0xFF}},
    {u"\\f.gif", "f.gif", {'G', 'I', 'F', '8', '9', 'a'}},
    {u"\\f.bmp", "f.bmp", {'B', 'M'}},
};

std::string g_fs;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char tmpl[] = "/tmp/veyra-fuzz-XXXXXX";
    std::string folder = mkdtemp(tmpl);
    g_fs = folder + "/fs";
    mkdir(g_fs.c_str(), 0755);
    LinkSetDeviceFolder(folder);
    return 0;
}

// Byte 0 chooses the decoder (its signature is put in front unless the input has it),
// byte 1 the fit mode and box; the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const Format& f = kFormats[data[0] % 4];
    BYTE mode = data[1] % 5;
    LONG box = (data[1] >> 3) * 16;
    std::vector<uint8_t> file(data + 2, data + size);
    if (file.size() < f.signature.size() ||
        memcmp(file.data(), f.signature.data(), f.signature.size()) != 0)
        file.insert(file.begin(), f.signature.begin(), f.signature.end());
    std::string host = g_fs + "/" + f.host_name;
    FILE* out = fopen(host.c_str(), "wb");
    if (!out) abort();
    fwrite(file.data(), 1, file.size(), out);
    fclose(out);

    static Display display;
    display.screen_width = display.logical_width = 480;
    display.screen_height = display.logical_height = 800;
    Image image;
    LoadImageFile(image, display, f.path, mode, box, box, (data[1] & 1) != 0);
    UINT frames = 0;
    Image strip;
    if (LoadAnimatedGif(strip, display, f.path, &frames))
        for (UINT k = 1; k <= frames + 1; k++)
            GetGifFrameDelay(strip, k);
    return 0;
}
