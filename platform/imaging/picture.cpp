/*
 * Recognises which format a block of bytes holds and routes later requests to the matching codec.
 * PictureOpen must succeed first: it fills the Picture that the other functions read, and shares
 * ownership of the bytes. A GIF also carries its parsed form, from which frames and delays come,
 * while the other kinds are decoded from the raw bytes at each request.
 */
#include "imaging/codecs.h"

bool PictureOpen(std::shared_ptr<const std::vector<uint8_t>> bytes, Picture* out) {
    if (!bytes) return false;
    const uint8_t* data = bytes->data();
    size_t size = bytes->size();
    Picture p;
    // The first probe to succeed has filled p.info and ends the chain, so its branch has nothing
    // left to do.
    if (PngProbe(data, size, &p.info) || JpegProbe(data, size, &p.info) ||
        BmpProbe(data, size, &p.info)) {
    } else if (auto gif = GifParse(data, size, &p.info)) {
        p.gif = std::move(gif);
    } else {
        return false;
    }
    p.bytes = std::move(bytes);
    *out = std::move(p);
    return true;
}

UINT PictureFrameCount(const Picture& picture) {
    return picture.gif ? GifFrameCount(*picture.gif) : 1;
}

bool PictureDecodeFrame(const Picture& picture, UINT frame, UINT want_width, UINT want_height,
                        Raster* out) {
    // Pictures without a parsed GIF count one frame, so for them an index above 0 stops here.
    if (frame >= PictureFrameCount(picture)) return false;
    const uint8_t* data = picture.bytes->data();
    size_t size = picture.bytes->size();
    switch (picture.info.kind) {
    case PictureKind::Png:
        return PngDecode(data, size, out);
    case PictureKind::Jpeg:
        // Only JPEG is told the wanted size, so callers must look at the raster's real size
        // afterwards.
        return JpegDecode(data, size, want_width, want_height, out);
    case PictureKind::Bmp:
        return BmpDecode(data, size, out);
    case PictureKind::Gif:
        return GifRenderFrame(*picture.gif, frame, out);
    }
    return false;
}

std::vector<LONG> PictureFrameDelays(const Picture& picture) {
    return picture.gif ? GifDelays(*picture.gif) : std::vector<LONG>{};
}

const GUID& PictureFormatGuid(const Picture& picture) {
    switch (picture.info.kind) {
    case PictureKind::Png:
        return ImageFormatPNG;
    case PictureKind::Jpeg:
        return ImageFormatJPEG;
    case PictureKind::Gif:
        return ImageFormatGIF;
    case PictureKind::Bmp:
        break;
    }
    return ImageFormatBMP;
}

PixelFormatID PicturePixelFormat(const Picture& picture) {
    return picture.info.alpha ? PixelFormat32bppARGB : PixelFormat24bppRGB;
}
