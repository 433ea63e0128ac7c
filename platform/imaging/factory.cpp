// The factory: the library's entry point, made by CoCreateInstance. It keeps no state,
// so one factory serves every thread of a program.
#include "imaging/objects.h"

#include "com/com.h"

const CLSID CLSID_ImagingFactory = {
    0x327ABDA8, 0x072B, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const IID IID_IImagingFactory = {
    0x327ABDA7, 0x072B, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const IID IID_IImage = {
    0x327ABDA9, 0x072B, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const IID IID_IBitmapImage = {
    0x327ABDAA, 0x072B, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const IID IID_IImageDecoder = {
    0x327ABDAB, 0x072B, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const IID IID_IImageSink = {
    0x327ABDAE, 0x072B, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};

const GUID ImageFormatMemoryBMP = {
    0xB96B3CAA, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const GUID ImageFormatBMP = {
    0xB96B3CAB, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const GUID ImageFormatJPEG = {
    0xB96B3CAE, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const GUID ImageFormatPNG = {
    0xB96B3CAF, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const GUID ImageFormatGIF = {
    0xB96B3CB0, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};

const GUID FrameDimensionTime = {
    0x6AEDBD6D, 0x3FB5, 0x418A, {0x83, 0xA6, 0x7F, 0x45, 0x22, 0x9D, 0xC8, 0x72}};
const GUID FrameDimensionPage = {
    0x7462DC86, 0x6180, 0x4C7E, {0x8E, 0x3F, 0xEE, 0x73, 0x33, 0xA7, 0xA4, 0x83}};

namespace {

HRESULT OpenBytes(std::vector<uint8_t>&& bytes, Picture* picture) {
    auto shared = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    return PictureOpen(std::move(shared), picture) ? S_OK : IMGERR_CODECNOTFOUND;
}

class Factory final : public IImagingFactory, public ImagingObject {
  public:
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IImagingFactory) {
            *out = static_cast<IImagingFactory*>(this);
            Acquire();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return Acquire(); }
    ULONG Release() override { return Drop(); }

    HRESULT CreateImageFromStream(IStream* stream, IImage** image) override {
        if (!stream || !image) return E_POINTER;
        *image = nullptr;
        std::vector<uint8_t> bytes;
        if (!ReadWholeStream(stream, &bytes)) return E_FAIL;
        Picture picture;
        HRESULT hr = OpenBytes(std::move(bytes), &picture);
        return FAILED(hr) ? hr : NewPictureImage(std::move(picture), image);
    }

    HRESULT CreateImageFromFile(LPCWSTR path, IImage** image) override {
        if (!path || !image) return E_POINTER;
        *image = nullptr;
        std::vector<uint8_t> bytes;
        HRESULT hr = ReadWholeFile(path, &bytes);
        if (FAILED(hr)) return hr;
        Picture picture;
        hr = OpenBytes(std::move(bytes), &picture);
        return FAILED(hr) ? hr : NewPictureImage(std::move(picture), image);
    }

    HRESULT CreateNewBitmap(UINT width, UINT height, PixelFormatID format,
                            IBitmapImage** bitmap) override {
        return NewBitmap(width, height, format, bitmap);
    }

    HRESULT CreateBitmapFromImage(IImage* image, UINT width, UINT height, PixelFormatID format,
                                  InterpolationHint hint, IBitmapImage** bitmap) override {
        if (!image || !bitmap) return E_POINTER;
        *bitmap = nullptr;
        RasterSource* source = RasterSourceOf(image);
        if (!source) return E_INVALIDARG;
        if (width == 0) width = source->SourceWidth();
        if (height == 0) height = source->SourceHeight();
        if (format == PixelFormatDontCare) format = source->SourceFormat();
        if (!PixelFormatSupported(format)) return IMGERR_NOCONVERSION;
        if (!PictureSizeAllowed(width, height)) return E_INVALIDARG;
        Raster r;
        if (!SourceScaled(*source, width, height, hint, &r)) return E_FAIL;
        return NewBitmapFromRaster(r, format, bitmap);
    }

    HRESULT CreateImageDecoder(IStream* stream, DecoderInitFlag, IImageDecoder** decoder) override {
        if (!stream || !decoder) return E_POINTER;
        *decoder = nullptr;
        std::vector<uint8_t> bytes;
        if (!ReadWholeStream(stream, &bytes)) return E_FAIL;
        Picture picture;
        HRESULT hr = OpenBytes(std::move(bytes), &picture);
        return FAILED(hr) ? hr : NewDecoder(std::move(picture), decoder);
    }
};

} // namespace

HRESULT ImagingCreateFactory(REFIID iid, void** out) {
    return NewObjectAs<Factory>(iid, out);
}
