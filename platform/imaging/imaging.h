// The phone's imaging library: a factory that makes images from files and streams,
// bitmaps in memory, and decoders that step through the frames of a picture. PNG,
// JPEG, GIF and BMP are understood.
#pragma once

#include "base/types.h"
#include "com/stream.h"
#include "com/unknown.h"

extern const CLSID CLSID_ImagingFactory;
extern const IID IID_IImagingFactory;
extern const IID IID_IImage;
extern const IID IID_IBitmapImage;
extern const IID IID_IImageDecoder;
extern const IID IID_IImageSink;

// Raw formats (ImageInfo::RawDataFormat).
extern const GUID ImageFormatMemoryBMP; // a bitmap made in memory
extern const GUID ImageFormatBMP;
extern const GUID ImageFormatJPEG;
extern const GUID ImageFormatPNG;
extern const GUID ImageFormatGIF;

// Frame dimensions: the frames of an animation are steps in time; every other picture
// has one page.
extern const GUID FrameDimensionTime;
extern const GUID FrameDimensionPage;

typedef DWORD PixelFormatID;
#define PixelFormatIndexed 0x00010000u
#define PixelFormatGDI 0x00020000u
#define PixelFormatAlpha 0x00040000u
#define PixelFormatDontCare 0u
#define PixelFormat16bppRGB555 0x00021005u
#define PixelFormat16bppRGB565 0x00021006u
#define PixelFormat24bppRGB 0x00021808u  // bytes B, G, R
#define PixelFormat32bppRGB 0x00022009u  // bytes B, G, R, unused
#define PixelFormat32bppARGB 0x0026200Au // bytes B, G, R, A; not premultiplied

// ImageInfo::Flags.
#define ImageFlagsHasAlpha 0x00000002u

struct ImageInfo {
    GUID RawDataFormat;
    PixelFormatID PixelFormat;
    UINT Width;
    UINT Height;
    UINT TileWidth;
    UINT TileHeight;
    double Xdpi;
    double Ydpi;
    UINT Flags;
};

struct BitmapData {
    UINT Width;
    UINT Height;
    LONG Stride; // bytes from one row to the next
    PixelFormatID PixelFormat;
    void* Scan0;
    UINT_PTR Reserved;
};

#define ImageLockModeRead 0x0001u
#define ImageLockModeWrite 0x0002u
#define ImageLockModeUserInputBuf 0x0004u

enum InterpolationHint {
    InterpolationHintDefault = 0,
    InterpolationHintNearestNeighbor = 1,
    InterpolationHintBilinear = 2,
    InterpolationHintAveraging = 3,
    InterpolationHintBicubic = 4,
};

enum DecoderInitFlag {
    DecoderInitFlagNone = 0,
    DecoderInitFlagNoBlock = 1,
    DecoderInitFlagBuiltIn1st = 2,
};

typedef ULONG PROPID;
#define PropertyTagFrameDelay 0x5100u // LONG per frame, hundredths of a second
#define PropertyTagTypeLong 4

struct PropertyItem {
    PROPID id;
    ULONG length; // bytes of value
    WORD type;
    void* value;
};

#define IMGERR_OBJECTBUSY ((HRESULT)0x80040201)
#define IMGERR_NOPALETTE ((HRESULT)0x80040202)
#define IMGERR_BADLOCK ((HRESULT)0x80040203)
#define IMGERR_BADUNLOCK ((HRESULT)0x80040204)
#define IMGERR_NOCONVERSION ((HRESULT)0x80040205)
#define IMGERR_CODECNOTFOUND ((HRESULT)0x80040206)
#define IMGERR_NOFRAME ((HRESULT)0x80040207)
#define IMGERR_ABORT ((HRESULT)0x80040208)
#define IMGERR_PROPERTYNOTFOUND ((HRESULT)0x8004020A)

struct IImage : IUnknown {
    virtual HRESULT GetImageInfo(ImageInfo* info) = 0;
    // Draws the picture (or the part src of it, in pixels) scaled into dest of the DC's
    // selected bitmap, blending by its alpha.
    virtual HRESULT Draw(HDC dc, const RECT* dest, const RECT* src) = 0;
    // A new image of exactly width × height, scaled by averaging.
    virtual HRESULT GetThumbnail(UINT width, UINT height, IImage** thumbnail) = 0;
};

struct IBitmapImage : IUnknown {
    virtual HRESULT GetSize(SIZE* size) = 0;
    virtual HRESULT GetPixelFormatID(PixelFormatID* format) = 0;
    // The rectangle (whole bitmap when none) in format (DontCare: the bitmap's own). One
    // lock at a time; a write lock puts the pixels back at UnlockBits.
    virtual HRESULT LockBits(const RECT* rect, UINT flags, PixelFormatID format,
                             BitmapData* data) = 0;
    virtual HRESULT UnlockBits(const BitmapData* data) = 0;
};

// Where a decoder puts what it decodes (bitmaps are sinks).
struct IImageSink : IUnknown {
    virtual HRESULT BeginSink(ImageInfo* info, RECT* subarea) = 0;
    virtual HRESULT EndSink(HRESULT status) = 0;
    virtual HRESULT PushPixelData(const RECT* rect, const BitmapData* data, BOOL last_pass) = 0;
};

struct IImageDecoder : IUnknown {
    virtual HRESULT GetFrameDimensionsCount(UINT* count) = 0;
    virtual HRESULT GetFrameDimensionsList(GUID* dimensions, UINT count) = 0;
    virtual HRESULT GetFrameCount(const GUID* dimension, UINT* count) = 0;
    virtual HRESULT SelectActiveFrame(const GUID* dimension, UINT index) = 0;
    // The size and format of one frame.
    virtual HRESULT GetImageInfo(ImageInfo* info) = 0;
    virtual HRESULT BeginDecode(IImageSink* sink, IUnknown* options) = 0;
    // S_OK when the active frame is in the sink; E_PENDING: not yet, call again.
    virtual HRESULT Decode() = 0;
    virtual HRESULT EndDecode(HRESULT status) = 0;
    virtual HRESULT GetPropertyItemSize(PROPID id, UINT* size) = 0;
    // The item, its value following it in the same buffer of size bytes.
    virtual HRESULT GetPropertyItem(PROPID id, UINT size, PropertyItem* item) = 0;
    virtual HRESULT TerminateDecoder() = 0;
};

struct IImagingFactory : IUnknown {
    virtual HRESULT CreateImageFromStream(IStream* stream, IImage** image) = 0;
    virtual HRESULT CreateImageFromFile(LPCWSTR path, IImage** image) = 0;
    virtual HRESULT CreateNewBitmap(UINT width, UINT height, PixelFormatID format,
                                    IBitmapImage** bitmap) = 0;
    // The image at width × height (0: its own size) in format (DontCare: its own).
    virtual HRESULT CreateBitmapFromImage(IImage* image, UINT width, UINT height,
                                          PixelFormatID format, InterpolationHint hint,
                                          IBitmapImage** bitmap) = 0;
    virtual HRESULT CreateImageDecoder(IStream* stream, DecoderInitFlag flags,
                                       IImageDecoder** decoder) = 0;
};

// The class's creator for CoCreateInstance.
HRESULT ImagingCreateFactory(REFIID iid, void** out);
