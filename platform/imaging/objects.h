// Inside the imaging library: the objects behind the interfaces and what they share.
#pragma once

#include "imaging/codecs.h"
#include "imaging/imaging.h"

#include <atomic>

// Reference counting and the count of live objects, shared by every object.
class ImagingObject {
  protected:
    ImagingObject();
    virtual ~ImagingObject();
    ULONG Acquire() { return ++refs_; }
    // Deletes the object with its last reference.
    ULONG Drop();

  private:
    std::atomic<ULONG> refs_{1};
};

// What every image of this library gives: its size, the format it reports, and its
// pixels for drawing, scaling and thumbnails.
class RasterSource {
  public:
    virtual ~RasterSource() = default;
    virtual UINT SourceWidth() const = 0;
    virtual UINT SourceHeight() const = 0;
    virtual PixelFormatID SourceFormat() const = 0;
    // The pixels, at the full size or (for a codec that can) a smaller one no smaller
    // than want_width × want_height (0 × 0: full size).
    virtual bool SourceRaster(UINT want_width, UINT want_height, Raster* out) = 0;
};

// The library's own source behind an image, or none for a foreign object.
RasterSource* RasterSourceOf(IImage* image);

// A bitmap made from pixels (given as ARGB, kept in format).
HRESULT NewBitmapFromRaster(const Raster& raster, PixelFormatID format, IBitmapImage** out);
HRESULT NewBitmap(UINT width, UINT height, PixelFormatID format, IBitmapImage** out);
// An image over a picture's bytes.
HRESULT NewPictureImage(Picture picture, IImage** out);
HRESULT NewDecoder(Picture picture, IImageDecoder** out);

// The pixels of a source scaled to width × height.
bool SourceScaled(RasterSource& source, UINT width, UINT height, InterpolationHint hint,
                  Raster* out);
// What IImage::GetThumbnail and IImage::Draw do for every image.
HRESULT SourceThumbnail(RasterSource& source, UINT width, UINT height, IImage** out);
HRESULT SourceDraw(RasterSource& source, HDC dc, const RECT* dest, const RECT* src);

// Everything a stream holds from its cursor on; false when it cannot be read or is too
// large for a picture.
bool ReadWholeStream(IStream* stream, std::vector<uint8_t>* out);
// A whole file of the phone; the error is a failure HRESULT.
HRESULT ReadWholeFile(LPCWSTR path, std::vector<uint8_t>* out);

// How many E_PENDING answers a new decoding starts with.
int ImagingPendingDecodes();
