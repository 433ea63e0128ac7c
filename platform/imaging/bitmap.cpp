// Bitmaps in memory: pixels kept in one of the supported formats, locked in any of them,
// and a sink that decoders write frames into.
#include "imaging/objects.h"

#include "com/com.h"

#include <cstring>
#include <new>

namespace {

// Rows are padded to whole 32-bit words: 3 pixels of 24 bits make 72 bits, (72 + 31) / 32 gives 3
// words, so 12 bytes. The product is taken in 64 bits so that a large width can't wrap.
LONG RowBytes(UINT width, PixelFormatID format) {
    return (LONG)((((uint64_t)width * PixelFormatBits(format) + 31) / 32) * 4);
}

class BitmapObject final : public IBitmapImage,
                           public IImage,
                           public IImageSink,
                           public RasterSource,
                           public ImagingObject {
  public:
    // A new bitmap is black and transparent, unless its every row is written next.
    bool Init(UINT width, UINT height, PixelFormatID format, bool zeroed = true) {
        if (!PixelFormatSupported(format) || !PictureSizeAllowed(width, height)) return false;
        width_ = width;
        height_ = height;
        format_ = format;
        stride_ = RowBytes(width, format);
        try {
            // Skipping the fill is allowed only when rows have no padding, because writers copy
            // pixels and never touch the padding. At 24 bits, width 4 fills its 12-byte stride
            // exactly, while width 3 uses 9 of 12 bytes and is cleared.
            if (zeroed || (uint64_t)stride_ * 8 != (uint64_t)width * PixelFormatBits(format))
                bits_.assign((size_t)stride_ * height, 0);
            else
                bits_.resize((size_t)stride_ * height);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    // Nothing is checked here: r must already lie inside the bitmap, and src must point at the
    // pixel for r's top left corner, not at the origin of the source picture.
    void StoreRows(const RECT& r, const BYTE* src, LONG src_stride, PixelFormatID src_format) {
        UINT w = (UINT)(r.right - r.left);
        std::vector<uint32_t> row(w);
        for (LONG y = r.top; y < r.bottom; y++) {
            // The offset is signed, so a source with a negative stride is walked upwards in
            // memory.
            const BYTE* s = src + (ptrdiff_t)(y - r.top) * src_stride;
            BYTE* d = Pixel(r.left, y);
            // Equal formats are copied as bytes. Otherwise ARGB is the common step: aligned ARGB
            // rows are converted straight from the source, and the rest, unaligned ARGB included,
            // go through the row buffer.
            if (src_format == format_) {
                memcpy(d, s, (size_t)w * PixelFormatBits(format_) / 8);
            } else if (src_format == PixelFormat32bppARGB && (uintptr_t)s % 4 == 0) {
                RowFromArgb(format_, (const uint32_t*)s, d, w); // no copy of ARGB as ARGB
            } else {
                RowToArgb(src_format, s, row.data(), w);
                RowFromArgb(format_, row.data(), d, w);
            }
        }
    }

    // ---- IUnknown ----
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        // COM identity needs one fixed pointer for IUnknown, and this object has several interface
        // bases, so the IBitmapImage one stands for it.
        if (iid == IID_IUnknown || iid == IID_IBitmapImage)
            *out = static_cast<IBitmapImage*>(this);
        else if (iid == IID_IImage)
            *out = static_cast<IImage*>(this);
        else if (iid == IID_IImageSink)
            *out = static_cast<IImageSink*>(this);
        else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        Acquire();
        return S_OK;
    }
    ULONG AddRef() override { return Acquire(); }
    ULONG Release() override { return Drop(); }

    // ---- IBitmapImage ----
    HRESULT GetSize(SIZE* size) override {
        if (!size) return E_POINTER;
        *size = SIZE{(LONG)width_, (LONG)height_};
        return S_OK;
    }
    HRESULT GetPixelFormatID(PixelFormatID* format) override {
        if (!format) return E_POINTER;
        *format = format_;
        return S_OK;
    }

    // Hands out pixels from one of three places: the caller's buffer, the bitmap's own memory when
    // the formats match, or scratch_ for a conversion. One lock may be open at a time, and
    // UnlockBits must end it.
    HRESULT LockBits(const RECT* rect, UINT flags, PixelFormatID format,
                     BitmapData* data) override {
        if (!data) return E_POINTER;
        if (locked_) return IMGERR_OBJECTBUSY;
        RECT r = rect ? *rect : RECT{0, 0, (LONG)width_, (LONG)height_};
        // A rectangle that is empty or reaches outside is refused here, whereas PushPixelData
        // clips it.
        if (r.left < 0 || r.top < 0 || r.right > (LONG)width_ || r.bottom > (LONG)height_ ||
            r.right <= r.left || r.bottom <= r.top)
            return E_INVALIDARG;
        if (!(flags & (ImageLockModeRead | ImageLockModeWrite))) return E_INVALIDARG;
        if (format == PixelFormatDontCare) format = format_;
        if (!PixelFormatSupported(format)) return IMGERR_NOCONVERSION;
        UINT w = (UINT)(r.right - r.left), h = (UINT)(r.bottom - r.top);
        bool user = (flags & ImageLockModeUserInputBuf) != 0;
        if (user && (!data->Scan0 || data->Stride == 0)) return E_INVALIDARG;
        // These fields count only while locked_ is set, so a failed scratch allocation below
        // leaves the bitmap unlocked and usable.
        lock_rect_ = r;
        lock_flags_ = flags;
        lock_format_ = format;
        BitmapData d{};
        d.Width = w;
        d.Height = h;
        d.PixelFormat = format;
        if (user) {
            d.Scan0 = data->Scan0;
            d.Stride = data->Stride;
        } else if (format == format_) {
            d.Scan0 = Pixel(r.left, r.top);
            d.Stride = stride_;
        } else {
            // The scratch stride comes from the width of the locked rectangle, not of the bitmap.
            // For a write-only lock the buffer stays zero, and as UnlockBits stores the whole
            // rectangle, pixels the caller leaves alone become zero.
            d.Stride = RowBytes(w, format);
            try {
                scratch_.assign((size_t)d.Stride * h, 0);
            } catch (const std::bad_alloc&) {
                return E_OUTOFMEMORY;
            }
            d.Scan0 = scratch_.data();
        }
        // A direct lock already shows the real pixels; the other two kinds need them copied or
        // converted first.
        if ((flags & ImageLockModeRead) && d.Scan0 != Pixel(r.left, r.top)) {
            std::vector<uint32_t> row(w);
            for (UINT y = 0; y < h; y++) {
                BYTE* dst = (BYTE*)d.Scan0 + (ptrdiff_t)y * d.Stride;
                const BYTE* src = Pixel(r.left, r.top + y);
                if (format == format_) {
                    memcpy(dst, src, (size_t)w * PixelFormatBits(format) / 8);
                } else {
                    RowToArgb(format_, src, row.data(), w);
                    RowFromArgb(format, row.data(), dst, w);
                }
            }
        }
        // The serial ties this BitmapData to this lock, so UnlockBits can refuse data kept from an
        // earlier one.
        d.Reserved = ++lock_serial_;
        *data = d;
        locked_ = true;
        return S_OK;
    }

    HRESULT UnlockBits(const BitmapData* data) override {
        if (!data) return E_POINTER;
        if (!locked_ || data->Reserved != lock_serial_) return IMGERR_BADUNLOCK;
        // Writes through a direct lock are already in place. For a caller's buffer or scratch_,
        // the rows are converted back to the bitmap's format now, so changes don't show before the
        // unlock.
        if ((lock_flags_ & ImageLockModeWrite) &&
            data->Scan0 != Pixel(lock_rect_.left, lock_rect_.top))
            StoreRows(lock_rect_, (const BYTE*)data->Scan0, data->Stride, lock_format_);
        scratch_.clear();
        // Clearing alone would keep the capacity, and a converted copy may be as large as the
        // picture.
        scratch_.shrink_to_fit();
        locked_ = false;
        return S_OK;
    }

    // ---- IImage ----
    HRESULT GetImageInfo(ImageInfo* info) override {
        if (!info) return E_POINTER;
        *info = ImageInfo{};
        info->RawDataFormat = ImageFormatMemoryBMP;
        info->PixelFormat = format_;
        info->Width = width_;
        info->Height = height_;
        info->TileWidth = width_;
        info->TileHeight = 1;
        info->Xdpi = info->Ydpi = 96.0;
        info->Flags = (format_ & PixelFormatAlpha) ? ImageFlagsHasAlpha : 0;
        return S_OK;
    }
    HRESULT Draw(HDC dc, const RECT* dest, const RECT* src) override {
        return SourceDraw(*this, dc, dest, src);
    }
    HRESULT GetThumbnail(UINT width, UINT height, IImage** thumbnail) override {
        return SourceThumbnail(*this, width, height, thumbnail);
    }

    // ---- IImageSink ----
    HRESULT BeginSink(ImageInfo* info, RECT* subarea) override {
        if (!info) return E_POINTER;
        if (subarea) *subarea = RECT{0, 0, (LONG)width_, (LONG)height_};
        return S_OK;
    }
    // PushPixelData stores rows as they arrive, so nothing is left to finish.
    HRESULT EndSink(HRESULT) override { return S_OK; }
    // Rows that fall outside the bitmap are cut off.
    HRESULT PushPixelData(const RECT* rect, const BitmapData* data, BOOL) override {
        if (!rect || !data || !data->Scan0) return E_POINTER;
        if (!PixelFormatSupported(data->PixelFormat)) return IMGERR_NOCONVERSION;
        if (locked_) return IMGERR_OBJECTBUSY;
        // Clipping moves the start of the source too: with rect->left at -2, r.left is 0 and the
        // first 2 pixels of each pushed row are skipped, 6 bytes at 24 bits.
        RECT r{std::max<LONG>(rect->left, 0), std::max<LONG>(rect->top, 0),
               std::min<LONG>(rect->right, (LONG)width_),
               std::min<LONG>(rect->bottom, (LONG)height_)};
        if (r.right <= r.left || r.bottom <= r.top) return S_OK;
        UINT bpp = PixelFormatBits(data->PixelFormat) / 8;
        const BYTE* start = (const BYTE*)data->Scan0 +
                            (ptrdiff_t)(r.top - rect->top) * data->Stride +
                            (ptrdiff_t)(r.left - rect->left) * bpp;
        StoreRows(r, start, data->Stride, data->PixelFormat);
        return S_OK;
    }

    // ---- RasterSource ----
    UINT SourceWidth() const override { return width_; }
    UINT SourceHeight() const override { return height_; }
    PixelFormatID SourceFormat() const override { return format_; }
    // The requested size is ignored and the full picture is given. The result is built aside, so a
    // failed allocation leaves out as it was.
    bool SourceRaster(UINT, UINT, Raster* out) override {
        Raster r;
        if (!RasterAllocateUnfilled(r, width_, height_)) return false;
        for (UINT y = 0; y < height_; y++)
            RowToArgb(format_, Pixel(0, y), &r.argb[(size_t)y * width_], width_);
        *out = std::move(r);
        return true;
    }

  private:
    // No bounds check. With 24 bits and a stride of 12, pixel (2, 1) is at 12 + 2 * 24 / 8 = 18.
    BYTE* Pixel(LONG x, LONG y) {
        return bits_.data() + (ptrdiff_t)y * stride_ + (ptrdiff_t)x * PixelFormatBits(format_) / 8;
    }

    UINT width_ = 0, height_ = 0;
    PixelFormatID format_ = 0;
    LONG stride_ = 0;
    std::vector<BYTE, UnfilledAllocator<BYTE>> bits_;
    bool locked_ = false;
    RECT lock_rect_{};
    UINT lock_flags_ = 0;
    PixelFormatID lock_format_ = 0;
    UINT_PTR lock_serial_ = 0;
    std::vector<BYTE> scratch_;
};

} // namespace

namespace {

// Pass zeroed as false only if all rows are written before anyone reads them. On success the
// caller owns the reference.
HRESULT MakeBitmap(UINT width, UINT height, PixelFormatID format, bool zeroed, IBitmapImage** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    BitmapObject* b = new (std::nothrow) BitmapObject;
    if (!b) return E_OUTOFMEMORY;
    if (!b->Init(width, height, format, zeroed)) {
        b->Release();
        // Init reports just false, so its argument checks are repeated to tell bad arguments from
        // a lack of memory.
        return PixelFormatSupported(format) && PictureSizeAllowed(width, height) ? E_OUTOFMEMORY
                                                                                 : E_INVALIDARG;
    }
    *out = b;
    return S_OK;
}

} // namespace

HRESULT NewBitmap(UINT width, UINT height, PixelFormatID format, IBitmapImage** out) {
    return MakeBitmap(width, height, format, true, out);
}

HRESULT NewBitmapFromRaster(const Raster& raster, PixelFormatID format, IBitmapImage** out) {
    IBitmapImage* bitmap = nullptr;
    // The fill can be skipped because StoreRows below covers the whole bitmap.
    HRESULT hr = MakeBitmap(raster.width, raster.height, format, false, &bitmap);
    if (FAILED(hr)) return hr;
    BitmapData data{};
    data.Width = raster.width;
    data.Height = raster.height;
    data.Stride = (LONG)raster.width * 4;
    data.PixelFormat = PixelFormat32bppARGB;
    data.Scan0 = (void*)raster.argb.data();
    RECT all{0, 0, (LONG)raster.width, (LONG)raster.height};
    // The downcast holds because MakeBitmap creates nothing but BitmapObject. No lock is needed,
    // as nobody else has the pointer yet.
    static_cast<BitmapObject*>(bitmap)->StoreRows(all, (const BYTE*)data.Scan0, data.Stride,
                                                  PixelFormat32bppARGB);
    *out = bitmap;
    return S_OK;
}
