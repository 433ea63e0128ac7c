// GIF through giflib's record reader: every frame with its own palette, transparent
// colour and delay. Frames are kept as indices and turned into pixels one at a time,
// each on its own (frames are not composed over the ones before, as the phone does).
#include "imaging/codecs.h"

#include <gif_lib.h>

#include <cstring>
#include <new>

struct GifFrame {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> indices; // rows from the top (interlacing undone)
    uint32_t palette[256];
    int palette_size = 0;
    int transparent = -1;
    LONG delay = 0; // hundredths of a second
};

struct GifDocument {
    UINT width = 0, height = 0;
    std::vector<GifFrame> frames;
};

namespace {

// The indices of all frames together may not exceed this.
constexpr uint64_t kMaxIndexBytes = 256u << 20;

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at;
};

int Read(GifFileType* gif, GifByteType* out, int bytes) {
    Reader* r = (Reader*)gif->UserData;
    size_t n = std::min<size_t>((size_t)bytes, r->size - r->at);
    memcpy(out, r->data + r->at, n);
    r->at += n;
    return (int)n;
}

struct Control {
    int transparent = -1;
    LONG delay = 0;
};

bool ReadExtension(GifFileType* gif, Control* control) {
    int code = 0;
    GifByteType* ext = nullptr;
    if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) return false;
    if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
        control->delay = (LONG)(ext[2] | (ext[3] << 8));
        control->transparent = (ext[1] & 1) ? ext[4] : -1;
    }
    while (ext) {
        if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) return false;
    }
    return true;
}

bool ReadFrame(GifFileType* gif, GifDocument* doc, const Control& control, uint64_t* total) {
    if (DGifGetImageDesc(gif) == GIF_ERROR) return false;
    const GifImageDesc& desc = gif->Image;
    if (!PictureSizeAllowed((uint64_t)desc.Width, (uint64_t)desc.Height)) return false;
    *total += (uint64_t)desc.Width * desc.Height;
    if (*total > kMaxIndexBytes) return false;
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map || map->ColorCount <= 0) return false;

    GifFrame f;
    f.left = desc.Left;
    f.top = desc.Top;
    f.width = desc.Width;
    f.height = desc.Height;
    f.transparent = control.transparent;
    f.delay = control.delay;
    f.palette_size = std::min(map->ColorCount, 256);
    for (int i = 0; i < 256; i++) {
        GifColorType c = i < f.palette_size ? map->Colors[i] : GifColorType{0, 0, 0};
        f.palette[i] = 0xFF000000u | ((uint32_t)c.Red << 16) | ((uint32_t)c.Green << 8) | c.Blue;
    }
    try {
        f.indices.resize((size_t)f.width * f.height);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Interlaced rows come in four passes: every 8th from 0, every 8th from 4, every 4th
    // from 2, every 2nd from 1.
    static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    int passes = desc.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; pass++) {
        int start = desc.Interlace ? kStart[pass] : 0, step = desc.Interlace ? kStep[pass] : 1;
        for (int y = start; y < f.height; y += step)
            if (DGifGetLine(gif, &f.indices[(size_t)y * f.width], f.width) == GIF_ERROR)
                return false;
    }
    doc->frames.push_back(std::move(f));
    return true;
}

bool ReadAll(GifFileType* gif, GifDocument* doc) {
    doc->width = (UINT)gif->SWidth;
    doc->height = (UINT)gif->SHeight;
    if (!PictureSizeAllowed(doc->width, doc->height)) return false;
    Control control;
    uint64_t total = 0;
    for (;;) {
        GifRecordType type;
        // Many files end without the trailer: after a whole frame, the end of the data
        // ends the picture.
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return !doc->frames.empty();
        switch (type) {
        case IMAGE_DESC_RECORD_TYPE:
            if (!ReadFrame(gif, doc, control, &total)) return false;
            control = Control{};
            break;
        case EXTENSION_RECORD_TYPE:
            if (!ReadExtension(gif, &control)) return !doc->frames.empty();
            break;
        case TERMINATE_RECORD_TYPE:
            return !doc->frames.empty();
        default:
            return false;
        }
    }
}

} // namespace

std::shared_ptr<const GifDocument> GifParse(const uint8_t* data, size_t size, PictureInfo* info) {
    if (size < 6 || memcmp(data, "GIF8", 4) != 0) return nullptr;
    Reader reader{data, size, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, Read, &error);
    if (!gif) return nullptr;
    auto doc = std::make_shared<GifDocument>();
    bool ok = ReadAll(gif, doc.get());
    DGifCloseFile(gif, &error);
    if (!ok) return nullptr;
    info->kind = PictureKind::Gif;
    info->width = doc->width;
    info->height = doc->height;
    info->alpha = false;
    for (const GifFrame& f : doc->frames)
        if (f.transparent >= 0) info->alpha = true;
    return doc;
}

UINT GifFrameCount(const GifDocument& gif) {
    return (UINT)gif.frames.size();
}

std::vector<LONG> GifDelays(const GifDocument& gif) {
    std::vector<LONG> delays;
    for (const GifFrame& f : gif.frames)
        delays.push_back(f.delay);
    return delays;
}

bool GifRenderFrame(const GifDocument& gif, UINT frame, Raster* out) {
    if (frame >= gif.frames.size()) return false;
    Raster r;
    if (!RasterAllocate(r, gif.width, gif.height, 0)) return false;
    const GifFrame& f = gif.frames[frame];
    for (int y = 0; y < f.height; y++) {
        int sy = f.top + y;
        if (sy < 0 || sy >= (int)gif.height) continue;
        const uint8_t* row = &f.indices[(size_t)y * f.width];
        uint32_t* o = &r.argb[(size_t)sy * gif.width];
        for (int x = 0; x < f.width; x++) {
            int sx = f.left + x;
            if (sx < 0 || sx >= (int)gif.width || row[x] == f.transparent) continue;
            o[sx] = f.palette[row[x]];
        }
    }
    *out = std::move(r);
    return true;
}
