// Decoders: one picture's frames, one at a time, into a sink. The emulation can make
// Decode answer E_PENDING a set number of times first, as a decoder waiting for its
// stream's data does, so that callers' retry loops run.
#include "imaging/objects.h"

#include "com/com.h"

#include <cstring>
#include <new>

namespace {

class DecoderObject final : public IImageDecoder, public ImagingObject {
  public:
    explicit DecoderObject(Picture picture) : picture_(std::move(picture)) {}

    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IImageDecoder) {
            *out = static_cast<IImageDecoder*>(this);
            Acquire();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return Acquire(); }
    ULONG Release() override { return Drop(); }
    // The sink of an unfinished decoding is let go with the decoder.
    ~DecoderObject() override { DropSink(); }

    HRESULT GetFrameDimensionsCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 1;
        return S_OK;
    }
    HRESULT GetFrameDimensionsList(GUID* dimensions, UINT count) override {
        if (!dimensions) return E_POINTER;
        if (count < 1) return E_INVALIDARG;
        dimensions[0] = Dimension();
        return S_OK;
    }
    HRESULT GetFrameCount(const GUID* dimension, UINT* count) override {
        if (!dimension || !count) return E_POINTER;
        if (!(*dimension == Dimension())) return E_INVALIDARG;
        *count = PictureFrameCount(picture_);
        return S_OK;
    }
    HRESULT SelectActiveFrame(const GUID* dimension, UINT index) override {
        if (!dimension) return E_POINTER;
        if (!(*dimension == Dimension())) return E_INVALIDARG;
        if (index >= PictureFrameCount(picture_)) return IMGERR_NOFRAME;
        active_ = index;
        return S_OK;
    }
    HRESULT GetImageInfo(ImageInfo* info) override {
        if (!info) return E_POINTER;
        *info = Info();
        return S_OK;
    }

    HRESULT BeginDecode(IImageSink* sink, IUnknown*) override {
        if (!sink) return E_POINTER;
        if (sink_) return IMGERR_OBJECTBUSY;
        ImageInfo info = Info();
        HRESULT hr = sink->BeginSink(&info, nullptr);
        if (FAILED(hr)) return hr;
        sink->AddRef();
        sink_ = sink;
        pending_ = ImagingPendingDecodes();
        done_ = false;
        return S_OK;
    }
    HRESULT Decode() override {
        if (!sink_) return E_FAIL;
        if (pending_ > 0) {
            pending_--;
            return E_PENDING;
        }
        if (done_) return S_OK;
        Raster r;
        if (!PictureDecodeFrame(picture_, active_, 0, 0, &r)) return E_FAIL;
        BitmapData data{};
        data.Width = r.width;
        data.Height = r.height;
        data.Stride = (LONG)r.width * 4;
        data.PixelFormat = PixelFormat32bppARGB;
        data.Scan0 = r.argb.data();
        RECT all{0, 0, (LONG)r.width, (LONG)r.height};
        HRESULT hr = sink_->PushPixelData(&all, &data, TRUE);
        if (FAILED(hr)) return hr;
        done_ = true;
        return S_OK;
    }
    HRESULT EndDecode(HRESULT status) override {
        if (!sink_) return E_FAIL;
        HRESULT hr = sink_->EndSink(status);
        DropSink();
        return hr;
    }

    HRESULT GetPropertyItemSize(PROPID id, UINT* size) override {
        if (!size) return E_POINTER;
        if (!HasDelays(id)) return IMGERR_PROPERTYNOTFOUND;
        *size = (UINT)(sizeof(PropertyItem) + 4 * PictureFrameCount(picture_));
        return S_OK;
    }
    HRESULT GetPropertyItem(PROPID id, UINT size, PropertyItem* item) override {
        if (!item) return E_POINTER;
        if (!HasDelays(id)) return IMGERR_PROPERTYNOTFOUND;
        std::vector<LONG> delays = PictureFrameDelays(picture_);
        size_t bytes = 4 * delays.size();
        if (size < sizeof(PropertyItem) + bytes) return E_INVALIDARG;
        item->id = PropertyTagFrameDelay;
        item->length = (ULONG)bytes;
        item->type = PropertyTagTypeLong;
        item->value = (BYTE*)item + sizeof(PropertyItem);
        memcpy(item->value, delays.data(), bytes);
        return S_OK;
    }
    HRESULT TerminateDecoder() override {
        DropSink();
        return S_OK;
    }

  private:
    void DropSink() {
        if (sink_) sink_->Release();
        sink_ = nullptr;
    }
    const GUID& Dimension() const {
        return picture_.info.kind == PictureKind::Gif ? FrameDimensionTime : FrameDimensionPage;
    }
    bool HasDelays(PROPID id) const {
        return id == PropertyTagFrameDelay && picture_.info.kind == PictureKind::Gif;
    }
    ImageInfo Info() const {
        ImageInfo info{};
        info.RawDataFormat = PictureFormatGuid(picture_);
        info.PixelFormat = PicturePixelFormat(picture_);
        info.Width = picture_.info.width;
        info.Height = picture_.info.height;
        info.TileWidth = picture_.info.width;
        info.TileHeight = 1;
        info.Xdpi = info.Ydpi = 96.0;
        info.Flags = picture_.info.alpha ? ImageFlagsHasAlpha : 0;
        return info;
    }

    Picture picture_;
    UINT active_ = 0;
    IImageSink* sink_ = nullptr;
    int pending_ = 0;
    bool done_ = false;
};

} // namespace

HRESULT NewDecoder(Picture picture, IImageDecoder** out) {
    if (!out) return E_POINTER;
    *out = new (std::nothrow) DecoderObject(std::move(picture));
    return *out ? S_OK : E_OUTOFMEMORY;
}
