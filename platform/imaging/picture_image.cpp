// An image over a picture file's bytes: the header is read at once, the pixels decoded
// each time they are asked for (the browser keeps such an image and decodes it again at
// each zoom).
#include "imaging/objects.h"

#include "com/com.h"

#include <new>

namespace {

// Callers hold it as IImage, while the library reaches its pixels by casting to RasterSource. The
// count in ImagingObject starts at 1, which is the creator's reference.
class PictureImage final : public IImage, public RasterSource, public ImagingObject {
  public:
    explicit PictureImage(Picture picture) : picture_(std::move(picture)) {}

    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        // Both identifiers yield the same IImage pointer, which keeps the object's COM identity
        // stable. RasterSource has no identifier and cannot be queried for.
        if (iid == IID_IUnknown || iid == IID_IImage) {
            *out = static_cast<IImage*>(this);
            Acquire();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return Acquire(); }
    ULONG Release() override { return Drop(); }

    HRESULT GetImageInfo(ImageInfo* info) override {
        if (!info) return E_POINTER;
        *info = ImageInfo{};
        info->RawDataFormat = PictureFormatGuid(picture_);
        info->PixelFormat = PicturePixelFormat(picture_);
        info->Width = picture_.info.width;
        info->Height = picture_.info.height;
        info->TileWidth = picture_.info.width;
        info->TileHeight = 1;
        // A fixed resolution, not one read from the picture.
        info->Xdpi = info->Ydpi = 96.0;
        info->Flags = picture_.info.alpha ? ImageFlagsHasAlpha : 0;
        return S_OK;
    }
    HRESULT Draw(HDC dc, const RECT* dest, const RECT* src) override {
        return SourceDraw(*this, dc, dest, src);
    }
    HRESULT GetThumbnail(UINT width, UINT height, IImage** thumbnail) override {
        return SourceThumbnail(*this, width, height, thumbnail);
    }

    UINT SourceWidth() const override { return picture_.info.width; }
    UINT SourceHeight() const override { return picture_.info.height; }
    PixelFormatID SourceFormat() const override { return PicturePixelFormat(picture_); }
    bool SourceRaster(UINT want_width, UINT want_height, Raster* out) override {
        // Frame 0 is the one used, so an animation appears as its first frame. The raster is not
        // kept, so two draws cost two decodes.
        return PictureDecodeFrame(picture_, 0, want_width, want_height, out);
    }

  private:
    Picture picture_;
};

} // namespace

// Takes the picture by value and moves it into the object, so a caller that moves its own in gives
// it up even when this fails. On success the caller owns the single reference.
HRESULT NewPictureImage(Picture picture, IImage** out) {
    if (!out) return E_POINTER;
    *out = new (std::nothrow) PictureImage(std::move(picture));
    return *out ? S_OK : E_OUTOFMEMORY;
}
