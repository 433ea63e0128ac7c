/*
 * Turns a block of bytes into an image file and runs it through the image loader and the animated
 * GIF loader. The first two bytes choose the format and the load options, and the rest is the
 * file's content, given the format's signature if it lacks one. False means the file could not be
 * written; how the loading went is not reported.
 */
#include "common/fuzz/image_input.h"

#include "common/image_load.h"

#include <cstdio>
#include <cstring>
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

} // namespace

bool RunImageInput(const std::string& fs, const Display& display, const uint8_t* data,
                   size_t size) {
    if (size < 2) return true;
    const Format& f = kFormats[data[0] % 4];
    // The second byte supplies several options at once: 43 gives mode 3, a box of 80 and a true
    // last argument.
    BYTE mode = data[1] % 5;
    LONG box = (data[1] >> 3) * 16;
    std::vector<uint8_t> file(data + 2, data + size);
    if (file.size() < f.signature.size() ||
        memcmp(file.data(), f.signature.data(), f.signature.size()) != 0)
        file.insert(file.begin(), f.signature.begin(), f.signature.end());
    std::string host = fs + "/" + f.host_name;
    FILE* out = fopen(host.c_str(), "wb");
    if (!out) return false;
    bool written = fwrite(file.data(), 1, file.size(), out) == file.size();
    if (fclose(out) != 0 || !written) return false;

    Image image;
    LoadImageFile(image, display, f.path, mode, box, box, (data[1] & 1) != 0);
    UINT frames = 0;
    Image strip;
    if (LoadAnimatedGif(strip, display, f.path, &frames))
        for (UINT k = 1; k <= frames + 1; k++)
            GetGifFrameDelay(strip, k);
    return true;
}
