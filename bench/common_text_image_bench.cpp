// What preparing the lock screen's pictures costs: loading a full-screen PNG with alpha
// and a JPEG (beside the bare codec libraries decoding the same bytes to BGRA), rendering
// a line of text with and without its shadow, and blurring a text image for a halo. Each
// figure is per call.
#include "common/image_load.h"
#include "common/image_transform.h"
#include "common/text_render.h"
#include "font/font.h"
#include "ipc/link.h"
#include "picture_files.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <jpeglib.h>
#include <png.h>
#include <vector>

namespace {

// A display of the default phone's size with no screen behind it.
struct BenchDisplay {
    // Only the sizes are set and no back buffer is allocated, so this display suits code that
    // writes into an Image, not blits to the screen.
    Display d;
    BenchDisplay() {
        // Logical and screen sizes are equal, as on a display that is not turned.
        d.screen_width = d.logical_width = 480;
        d.screen_height = d.logical_height = 800;
    }
};

// A phone file system in a temporary folder holding the two wallpapers.
struct Pictures {
    std::string folder;
    Pictures() {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/veyra-bench-XXXXXX";
        folder = mkdtemp(tmpl);
        std::filesystem::create_directories(folder + "/fs");
        TestPicture p = SolidPicture(480, 800, 0);
        // Alpha and colours are ramps that wrap at 256. At x = 300, y = 100 alpha is 400 & 255 =
        // 144, red is 44, green is 100 and blue is the constant 0x40.
        for (unsigned y = 0; y < 800; y++)
            for (unsigned x = 0; x < 480; x++)
                p.argb[y * 480 + x] =
                    (uint32_t)((x + y) & 0xFF) << 24 | (x & 0xFF) << 16 | (y & 0xFF) << 8 | 0x40;
        WriteBytes(folder + "/fs/wall.png", PngBytes(p, true));
        // Made from the same pixels, but JPEG has no alpha channel, so only the PNG carries the
        // ramp of transparency.
        WriteBytes(folder + "/fs/wall.jpg", JpegBytes(p, 90));
        // From here on phone paths such as \wall.png lead to the fs folder below this one.
        LinkSetDeviceFolder(folder);
    }
    ~Pictures() { std::filesystem::remove_all(folder); }
};

// The static is built at the first call and destroyed at program exit, which removes the folder. A
// run filtered to the text benchmarks therefore writes no pictures.
Pictures& Files() {
    static Pictures p;
    return p;
}

// Going through Files() makes sure the pictures are written before one is opened.
std::vector<uint8_t> FileBytes(const char* name) {
    std::ifstream f(Files().folder + "/fs/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

[[gnu::noinline]] bool DecodeJpegAlone(const std::vector<uint8_t>& bytes,
                                       std::vector<uint32_t>& out) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    // The standard handler ends the process on a fatal error, so a broken file never comes back as
    // false. It has to be set before jpeg_create_decompress, which may already report errors.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), (unsigned long)bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    // Set between reading the header, which fills in the default, and starting the decompressor,
    // which fixes the output format. This libjpeg-turbo extension gives four bytes a pixel, which
    // is what a uint32_t holds.
    cinfo.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);
    out.resize((size_t)cinfo.output_width * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = (JSAMPROW)&out[(size_t)cinfo.output_scanline * cinfo.output_width];
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

[[gnu::noinline]] bool DecodePngAlone(const std::vector<uint8_t>& bytes,
                                      std::vector<uint32_t>& out) {
    png_image image;
    // libpng's simplified API wants the structure zeroed and its version set before the first
    // call.
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
    image.format = PNG_FORMAT_BGRA;
    // The size is known only once the header has been read above. The row stride passed below is
    // in bytes for this 8-bit format: 480 × 4 = 1920.
    out.resize((size_t)image.width * image.height);
    return png_image_finish_read(&image, nullptr, out.data(), (png_int_32)(image.width * 4),
                                 nullptr) != 0;
}

void BareJpeg(benchmark::State& state) {
    // The file is read before the loop, so only decoding is timed, while LoadJpeg hands over a
    // path on every call. The output vector is reused, so it allocates only in the first
    // iteration.
    std::vector<uint8_t> bytes = FileBytes("wall.jpg");
    std::vector<uint32_t> out;
    for (auto _ : state)
        DecodeJpegAlone(bytes, out);
}

void BarePng(benchmark::State& state) {
    std::vector<uint8_t> bytes = FileBytes("wall.png");
    std::vector<uint32_t> out;
    for (auto _ : state)
        if (!DecodePngAlone(bytes, out)) state.SkipWithError("decode failed");
}

const char16_t kLine[] = u"Missed call from Anna Berg at 12:45 today"; // 40 characters

void LoadPng(benchmark::State& state) {
    // Called for its side effect: the pictures are written and the device folder is set before the
    // loop, so the first load is not charged for them.
    Files();
    BenchDisplay b;
    Image img;
    for (auto _ : state)
        if (!LoadImageFile(img, b.d, u"\\wall.png", 1, 480, 800, FALSE))
            state.SkipWithError("load failed");
}

void LoadJpeg(benchmark::State& state) {
    Files();
    BenchDisplay b;
    Image img;
    for (auto _ : state)
        if (!LoadImageFile(img, b.d, u"\\wall.jpg", 1, 480, 800, FALSE))
            state.SkipWithError("load failed");
}

// A warm line: the font machinery is loaded before the first measured call.
[[gnu::noinline]] bool RenderLine(Image& img, const Display& d, BOOL shadow) {
    return RenderText(img, d, 20, FW_NORMAL, RGB(255, 255, 255), kLine, DT_SINGLELINE, 0, 0, 0, 0,
                      shadow, shadow ? 2 : 0);
}

void Text(benchmark::State& state) {
    BenchDisplay b;
    Image img;
    BOOL shadow = state.range(0) != 0;
    // The same arguments as in RenderLine, so this unmeasured call warms up exactly the font and
    // size the loop uses.
    RenderText(img, b.d, 20, FW_NORMAL, RGB(255, 255, 255), kLine, DT_SINGLELINE, 0, 0, 0, 0,
               shadow, shadow ? 2 : 0);
    for (auto _ : state)
        if (!RenderLine(img, b.d, shadow)) state.SkipWithError("render failed");
}

void Blur(benchmark::State& state) {
    BenchDisplay b;
    Image text, out;
    RenderText(text, b.d, 24, FW_BOLD, RGB(99, 99, 99), u"Slide to unlock", DT_SINGLELINE, 200, 50,
               0, 0, FALSE, 0);
    // The source is prepared once, outside the loop, and the blur has its own output image, so the
    // figure covers BlurImage alone.
    MakeAlphaFromColorKey(text, 14);
    for (auto _ : state)
        BlurImage(out, b.d, text, state.range(0));
}

} // namespace

BENCHMARK(LoadPng)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BarePng)->Unit(benchmark::kMillisecond);
BENCHMARK(BareJpeg)->Unit(benchmark::kMillisecond);
// Argument 0 renders without a shadow and 1 with one; the gap between the two figures is the
// shadow's cost.
BENCHMARK(Text)->Arg(0)->Arg(1)->ArgName("shadow")->Unit(benchmark::kMicrosecond);
// The argument goes to BlurImage as its last parameter, so the pair shows how the cost grows when
// it doubles.
BENCHMARK(Blur)->Arg(2)->Arg(4)->ArgName("kernel")->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
