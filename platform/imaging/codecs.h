// The picture formats the library reads, each from a whole file's bytes in memory.
#pragma once

#include "imaging/raster.h"

#include <memory>
#include <vector>

enum class PictureKind { Png, Jpeg, Gif, Bmp };

struct PictureInfo {
    PictureKind kind = PictureKind::Bmp;
    UINT width = 0;
    UINT height = 0;
    bool alpha = false; // PNG with an alpha channel or a tRNS chunk, GIF with a transparent colour
};

struct GifDocument;

// A picture whose header has been read. For a GIF every frame is parsed up front (the
// frames' indexed pixels are small and the frame count is asked first).
struct Picture {
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    PictureInfo info;
    std::shared_ptr<const GifDocument> gif;
};

// Recognises the format by its signature and reads the header. False for anything else,
// for a corrupt header and for a refused size.
bool PictureOpen(std::shared_ptr<const std::vector<uint8_t>> bytes, Picture* out);
UINT PictureFrameCount(const Picture& picture);
// Decodes one frame at its full size. want_width × want_height (0 × 0: none) tells a
// codec that can decode smaller (JPEG) how large the result will be shown; it then
// decodes at no less than that size.
bool PictureDecodeFrame(const Picture& picture, UINT frame, UINT want_width, UINT want_height,
                        Raster* out);
// The delay of each frame in hundredths of a second (GIF), else empty.
std::vector<LONG> PictureFrameDelays(const Picture& picture);
const GUID& PictureFormatGuid(const Picture& picture);
// The format the picture is reported in: 32-bit ARGB with alpha, else 24-bit RGB.
PixelFormatID PicturePixelFormat(const Picture& picture);

// The codecs.
bool PngProbe(const uint8_t* data, size_t size, PictureInfo* info);
bool PngDecode(const uint8_t* data, size_t size, Raster* out);
bool JpegProbe(const uint8_t* data, size_t size, PictureInfo* info);
bool JpegDecode(const uint8_t* data, size_t size, UINT want_width, UINT want_height, Raster* out);
bool BmpProbe(const uint8_t* data, size_t size, PictureInfo* info);
bool BmpDecode(const uint8_t* data, size_t size, Raster* out);
std::shared_ptr<const GifDocument> GifParse(const uint8_t* data, size_t size, PictureInfo* info);
UINT GifFrameCount(const GifDocument& gif);
bool GifRenderFrame(const GifDocument& gif, UINT frame, Raster* out);
std::vector<LONG> GifDelays(const GifDocument& gif);
