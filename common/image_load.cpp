/*
 * Turns picture files and streams into an Image's 16-bit pixels, with an alpha plane where one is
 * wanted. A still picture is opened by the imaging factory, given a target size by its fit mode,
 * and then decoded by one of three routes: through 32-bit ARGB, straight into the display's
 * format, or drawn onto a 24-bit section. An animated GIF becomes one wide strip of frames side by
 * side, with its delays kept in the Image for later lookup. The pixel buffer must be sized before
 * the decoding routines run, because they check its capacity and do not allocate.
 */
#include "common/image_load.h"

#include "base/errors.h"
#include "com/com.h"
#include "com/global_memory.h"
#include "common/dib_convert.h"
#include "common/draw.h"
#include "common/file_kinds.h"
#include "common/helpers.h"
#include "file/files.h"
#include "gdi/gdi.h"
#include "kernel/handle.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace {

// Gives the Display the factory as InitDisplay opens it.
bool TakeFactory(Display& display) {
    display.imaging_factory = GetImagingFactory();
    return display.imaging_factory != nullptr;
}

// The constructor of g_registrar sets the hook while the program's globals are initialised, so the
// display code reaches TakeFactory through a pointer and need not name it.
struct Registrar {
    Registrar() { g_display_take_imaging_factory = TakeFactory; }
} g_registrar;

// The pointer is borrowed: the functions here use it without releasing it. A Display that has no
// factory of its own falls back to the shared one.
IImagingFactory* FactoryOf(const Display& display) {
    if (display.imaging_factory) return static_cast<IImagingFactory*>(display.imaging_factory);
    return GetImagingFactory();
}

HRESULT FromLastError() {
    DWORD e = GetLastError();
    // Wraps a system error as a failing HRESULT: error 2 becomes 0x80070002. A last error of 0 is
    // replaced, so the result is a failure even when no code was set, as after a short read.
    return (HRESULT)(0x80070000u | (e ? (e & 0xFFFF) : ERROR_INVALID_FUNCTION));
}

void Release(IUnknown* p) {
    if (p) p->Release();
}

// Sizes the pixel buffer for width × height (within the cap) and sets the size.
bool SizeImage(Image& image, LONG width, LONG height) {
    size_t bytes = ImagePixelBytes(width, height);
    // The cap is tested before anything is allocated, so a small file that claims huge sides costs
    // no memory. The alpha count is left to whoever decodes.
    if (!bytes || bytes > kMaxDecodedImageBytes || !ReserveImagePixels(image, bytes)) return false;
    image.width = width;
    image.height = height;
    image.pixel_bytes = (DWORD)bytes;
    return true;
}

// The buffers, their capacities and kept_image stay, so the next load can reuse the memory.
void Empty(Image& image) {
    image.width = 0;
    image.height = 0;
    image.alpha_bytes = 0;
}

// Draws the picture into a 24-bit section of width × height and converts it (the path
// for pictures kept at their own size: the library composes them as it draws).
bool DrawThroughSection(Image& image, const Display& display, IImage* picture, LONG width,
                        LONG height) {
    // The pixel buffer must already hold width × height; only alpha_bytes is set here, not the
    // sides.
    SectionDc s;
    if (!CreateSectionDc(width, height, &s)) return false;
    RECT r{0, 0, width, height};
    bool ok = SUCCEEDED(picture->Draw(s.dc, &r, nullptr));
    if (ok) {
        image.alpha_bytes = 0;
        ConvertSectionToImage(s.bits, width, height, image, 0, display);
    }
    DeleteSectionDc(s);
    return ok;
}

// On success with keep, the reference to the opened picture passes to the caller; otherwise it is
// released here. Failures before sizing leave the Image untouched, while later ones empty it.
BOOL Decode(Image& image, const Display& display, LPCWSTR path, BYTE fit_mode, LONG box_width,
            LONG box_height, IImage** keep) {
    IImagingFactory* factory = FactoryOf(display);
    if (!factory || !path) return 0;
    IImage* picture = nullptr;
    ImageInfo info{};
    if (FAILED(factory->CreateImageFromFile(path, &picture))) return 0;
    // Sides above 0x7FFFFFFF are refused because they would turn negative in the casts to LONG
    // below.
    if (FAILED(picture->GetImageInfo(&info)) || info.Width == 0 || info.Height == 0 ||
        info.Width > 0x7FFFFFFF || info.Height > 0x7FFFFFFF) {
        picture->Release();
        return 0;
    }
    LONG w, h;
    bool thumbnail = false;
    FitModeSize(display, fit_mode, box_width, box_height, (LONG)info.Width, (LONG)info.Height, &w,
                &h, &thumbnail);
    IImage* thumb = nullptr;
    bool ok = true;
    // A thumbnail's own size replaces w and h, as it need not match the request. If none can be
    // had, ok stays true and the full picture is scaled to w × h instead.
    if (thumbnail && w > 0 && h > 0 && SUCCEEDED(picture->GetThumbnail((UINT)w, (UINT)h, &thumb))) {
        ImageInfo t{};
        ok = SUCCEEDED(thumb->GetImageInfo(&t));
        w = (LONG)t.Width;
        h = (LONG)t.Height;
    }
    ok = ok && SizeImage(image, w, h);
    if (ok) {
        IImage* from = thumb ? thumb : picture;
        bool changed = w != (LONG)info.Width || h != (LONG)info.Height;
        // Only a picture with alpha whose path has the PNG extension gets an alpha plane; other
        // formats with alpha end up as plain pixels.
        if ((info.PixelFormat & PixelFormatAlpha) && HasPngExtension(path)) {
            size_t n = (size_t)w * h;
            ok = ReserveImageAlpha(image, n);
            if (ok) {
                image.alpha_bytes = (DWORD)n;
                ok = DecodeImageArgb(image, display, from, w, h, 0, 0, w, h);
            }
        } else if (changed && !thumb) {
            // Scaling without a thumbnail comes here even for a format with alpha.
            ok = DecodeImageNative(image, display, picture, w, h, 0, 0, w, h);
        } else if (!(info.PixelFormat & PixelFormatAlpha)) {
            // Opaque: drawing onto a section would give the same pixels by two more passes.
            ok = DecodeImageNative(image, display, from, w, h, 0, 0, w, h);
        } else {
            // What remains has alpha but no PNG extension, and is either at its own size or a
            // thumbnail.
            ok = DrawThroughSection(image, display, from, w, h);
        }
    }
    Release(thumb);
    if (ok && keep)
        *keep = picture;
    else
        picture->Release();
    if (!ok) Empty(image);
    return ok ? 1 : 0;
}

} // namespace

// Returns the holder, not the object: a non-null holder with null inside means that COM or the
// factory could not be started. The static is initialised once even if several threads arrive
// together.
IImagingFactory** CreateImagingFactory() {
    // Made once; a failure stays remembered, as the phone's library is not there to retry.
    static IImagingFactory** holder = [] {
        IImagingFactory** h = (IImagingFactory**)calloc(1, sizeof(IImagingFactory*));
        if (h && SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)))
            CoCreateInstance(CLSID_ImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                             IID_IImagingFactory, (void**)h);
        return h;
    }();
    return holder;
}

IImagingFactory* GetImagingFactory() {
    IImagingFactory** h = CreateImagingFactory();
    return h ? *h : nullptr;
}

// Works out the size only and touches no Image. The screen stands in only when both box sides are
// 0; thumbnail is set only in FitThumbnail mode, for a picture larger than the box's longer side
// both ways.
void FitModeSize(const Display& display, BYTE mode, LONG box_width, LONG box_height, LONG width,
                 LONG height, LONG* out_width, LONG* out_height, bool* thumbnail) {
    *thumbnail = false;
    if (box_width == 0 && box_height == 0) {
        // What is drawn: the logical size is already turned with the screen in every mode.
        box_width = display.logical_width;
        box_height = display.logical_height;
    }
    // Comparing with big and small makes the size tests below independent of which way the box is
    // turned.
    LONG big = std::max(box_width, box_height), small = std::min(box_width, box_height);
    LONG w = width, h = height;
    switch (mode) {
    case FitNone:
        break;
    case FitThumbnail:
        if (width > big && height > big) {
            *thumbnail = true;
            // A landscape box fixes the height, a portrait box the width, and a square one goes by
            // the picture's shape. A 1600 × 1200 picture becomes 1066 × 800 for an 800 × 480 box
            // and 800 × 600 for a 480 × 800 one.
            if (box_width > box_height || (box_width == box_height && width >= height)) {
                w = (LONG)((int64_t)width * big / height);
                h = big;
            } else {
                w = big;
                h = (LONG)((int64_t)height * big / width);
            }
        }
        break;
    case FitBoxIfLarger:
        // Exceeding the shorter side on either axis is enough: with a 480 × 800 box, 300 × 200
        // stays as it is, while 600 × 300 becomes 480 × 240.
        if (width > small || height > small) FitSizeToBox(box_width, box_height, &w, &h);
        break;
    case FitBox:
        FitSizeToBox(box_width, box_height, &w, &h);
        break;
    default: // FitLongSide and any other value
        if (width > big && height > big) {
            // The longer box side goes to the same axis of the picture, the reverse of
            // FitThumbnail. The products are 64-bit so that large sides do not overflow before the
            // division.
            if (box_width > box_height) {
                w = big;
                h = (LONG)((int64_t)height * big / width);
                // Truncation can leave a one-pixel gap, closed here: 1600 × 958 in an 800 × 480
                // box gives a height of 479, which becomes 480.
                if (h - small == 1 || small - h == 1) h = small;
            } else {
                h = big;
                w = (LONG)((int64_t)width * big / height);
                if (w - small == 1 || small - w == 1) w = small;
            }
        }
        break;
    }
    *out_width = w;
    *out_height = h;
}

BOOL LoadImageFile(Image& image, const Display& display, LPCWSTR path, BYTE fit_mode,
                   LONG box_width, LONG box_height, BOOL keep) {
    // Without a path the Image becomes a copy of the back buffer, byte for byte, with the screen
    // size and not the logical one.
    if (!path) {
        if (!display.back_buffer || !display.back_buffer_bytes) return 0;
        if (!ReserveImagePixels(image, display.back_buffer_bytes)) return 0;
        memcpy(image.pixels, display.back_buffer, display.back_buffer_bytes);
        image.width = display.screen_width;
        image.height = display.screen_height;
        image.pixel_bytes = display.back_buffer_bytes;
        image.alpha_bytes = 0;
        return 1;
    }
    // Emptied first, because Decode can return before it touches the Image and the previous
    // picture would then still seem loaded.
    Empty(image);
    if (!keep) return DecodeImageFile(image, display, path, fit_mode, box_width, box_height);
    // Dropped before decoding, so a failed load does not leave the picture of an earlier file
    // behind.
    if (image.kept_image) image.kept_image->Release();
    image.kept_image = nullptr;
    return DecodeImageFileKeep(image, display, path, fit_mode, box_width, box_height);
}

BOOL DecodeImageFile(Image& image, const Display& display, LPCWSTR path, BYTE fit_mode,
                     LONG box_width, LONG box_height) {
    return Decode(image, display, path, fit_mode, box_width, box_height, nullptr);
}

BOOL DecodeImageFileKeep(Image& image, const Display& display, LPCWSTR path, BYTE fit_mode,
                         LONG box_width, LONG box_height) {
    IImage* kept = nullptr;
    BOOL ok = Decode(image, display, path, fit_mode, box_width, box_height, &kept);
    // The earlier kept picture is released only once a new one has been decoded. The Image then
    // owns the reference that Decode handed over.
    if (ok) {
        if (image.kept_image) image.kept_image->Release();
        image.kept_image = kept;
    }
    return ok;
}

namespace {

// BGRA bytes to pixels in the display's format and the 0..32 plane, as RgbToPixel does
// it; the two formats of the display at compile time, so that the rows vectorise.
inline uint32_t LoadBgra(const BYTE* p) {
    uint32_t c; // 0xAARRGGBB on a little-endian machine
    // Copying avoids any demand on the alignment of p.
    memcpy(&c, p, 4);
    if constexpr (std::endian::native != std::endian::little) c = __builtin_bswap32(c);
    return c;
}

// Each field moved into place with one shift and one mask, all in 32 bits.
template <int RedShift, int GreenInputShift> inline WORD PixelOf(uint32_t c) {
    // With shifts 11 and 2 (RGB565), 0xFFFF8040 gives red 0xF800, green 0x0400 and blue 0x0008,
    // together 0xFC08. With 10 and 3 (RGB555) the same colour gives 0x7C00, 0x0200 and 0x0008,
    // together 0x7E08.
    constexpr uint32_t green_mask = (0xFFu >> GreenInputShift) << 5;
    const uint32_t r = (c >> (19 - RedShift)) & (0x1Fu << RedShift);
    const uint32_t g = (c >> (3 + GreenInputShift)) & green_mask;
    return (WORD)(r | g | ((c >> 3) & 0x1F));
}

// Adding 1 before the shift lets full alpha reach 32: 255 gives 256 >> 3 = 32, 128 gives 16, and 0
// to 6 give 0.
inline BYTE PlaneOf(uint32_t c) {
    return (BYTE)(((c >> 24) + 1) >> 3);
}

// Inner loops of exactly 16, with pixels and alpha apart, suit vector code; the last loop takes
// the rest, so 37 pixels are done as 32 and 5. The three buffers must not overlap, as __restrict
// promises.
template <int RedShift, int GreenInputShift>
void ArgbRow(const BYTE* __restrict src, WORD* __restrict out, BYTE* __restrict alpha, LONG n) {
    LONG x = 0;
    for (; x + 16 <= n; x += 16) {
        for (LONG j = x; j < x + 16; j++)
            out[j] = PixelOf<RedShift, GreenInputShift>(LoadBgra(src + 4 * j));
        for (LONG j = x; j < x + 16; j++)
            alpha[j] = PlaneOf(LoadBgra(src + 4 * j));
    }
    for (; x < n; x++) {
        const uint32_t c = LoadBgra(src + 4 * x);
        out[x] = PixelOf<RedShift, GreenInputShift>(c);
        alpha[x] = PlaneOf(c);
    }
}

void ArgbRowToImage(const Display& d, const BYTE* src, WORD* out, BYTE* alpha, LONG n) {
    // The two known layouts use the compiled rows; any other goes pixel by pixel through
    // RgbToPixel with the same alpha formula. A change to the rounding must be made in both
    // places.
    if (d.red_shift == 11 && d.green_input_shift == 2) {
        ArgbRow<11, 2>(src, out, alpha, n);
    } else if (d.red_shift == 10 && d.green_input_shift == 3) {
        ArgbRow<10, 3>(src, out, alpha, n);
    } else {
        for (LONG x = 0; x < n; x++) {
            const BYTE* p = src + 4 * x;
            out[x] = RgbToPixel(d, p[2], p[1], p[0]);
            alpha[x] = (BYTE)((p[3] + 1) >> 3);
        }
    }
}

// The rectangle lies inside width × height and its pixels fit the Image's buffers.
bool RectFits(const Image& image, LONG width, LONG height, LONG left, LONG top, LONG right,
              LONG bottom, bool alpha) {
    // These tests come first so that both factors of n are positive. The capacity is what counts
    // below, not the bytes in use, so a caller may reserve a buffer without setting the sides.
    if (width <= 0 || height <= 0 || left < 0 || top < 0 || right > width || bottom > height ||
        right <= left || bottom <= top || !image.pixels)
        return false;
    uint64_t n = (uint64_t)(right - left) * (uint64_t)(bottom - top);
    if (n * 2 > image.pixel_capacity) return false;
    return !alpha || (image.alpha && n <= image.alpha_capacity);
}

} // namespace

// The library scales the whole picture to width × height, and the rectangle is then packed at the
// start of both buffers. The caller must have reserved them and sets the sides and alpha_bytes
// itself.
BOOL DecodeImageArgb(Image& image, const Display& display, IImage* source, LONG width, LONG height,
                     LONG left, LONG top, LONG right, LONG bottom) {
    IImagingFactory* factory = FactoryOf(display);
    if (!factory || !source || !RectFits(image, width, height, left, top, right, bottom, true))
        return 0;
    IBitmapImage* bitmap = nullptr;
    if (FAILED(factory->CreateBitmapFromImage(source, (UINT)width, (UINT)height,
                                              PixelFormat32bppARGB, InterpolationHintDefault,
                                              &bitmap)))
        return 0;
    BitmapData data{};
    RECT all{0, 0, width, height};
    BOOL ok = 0;
    if (SUCCEEDED(bitmap->LockBits(&all, ImageLockModeRead, PixelFormat32bppARGB, &data))) {
        const LONG n = right - left;
        for (LONG y = top; y < bottom; y++) {
            // The whole bitmap is locked, so top and left are applied by hand. The offset is
            // signed because Stride may be negative for rows stored bottom-up.
            const BYTE* row = (const BYTE*)data.Scan0 + (ptrdiff_t)y * data.Stride + 4 * left;
            // Rows are packed without padding: with left 10 and right 30, n is 20 and the fourth
            // row of the rectangle starts at pixel 60.
            const size_t at = (size_t)(y - top) * n;
            ArgbRowToImage(display, row, image.pixels + at, image.alpha + at, n);
        }
        bitmap->UnlockBits(&data);
        ok = 1;
    }
    bitmap->Release();
    return ok;
}

BOOL DecodeImageNative(Image& image, const Display& display, IImage* source, LONG width,
                       LONG height, LONG left, LONG top, LONG right, LONG bottom) {
    IImagingFactory* factory = FactoryOf(display);
    // Cleared before the checks, so the Image has no alpha plane even when this fails.
    image.alpha_bytes = 0;
    if (!factory || !source || !RectFits(image, width, height, left, top, right, bottom, false))
        return 0;
    IBitmapImage* bitmap = nullptr;
    if (FAILED(factory->CreateBitmapFromImage(source, (UINT)width, (UINT)height,
                                              display.imaging_format, InterpolationHintAveraging,
                                              &bitmap)))
        return 0;
    BitmapData data{};
    RECT part{left, top, right, bottom};
    BOOL ok = 0;
    // Only the rectangle is locked, so Scan0 already points at its first pixel and left and top
    // are not added again. The bitmap was created in the display's 16-bit format, so any format is
    // accepted here and no conversion follows.
    if (SUCCEEDED(bitmap->LockBits(&part, ImageLockModeRead, PixelFormatDontCare, &data))) {
        size_t row_bytes = (size_t)(right - left) * 2;
        // Copied row by row because Stride can be larger than the packed row.
        for (LONG y = 0; y < bottom - top; y++)
            memcpy((BYTE*)image.pixels + row_bytes * y,
                   (const BYTE*)data.Scan0 + (ptrdiff_t)y * data.Stride, row_bytes);
        bitmap->UnlockBits(&data);
        ok = 1;
    }
    bitmap->Release();
    return ok;
}

// Reads the whole file into a global block and puts a stream over it. On success the caller owns
// both and must free the block after releasing the stream; on failure nothing is left to free.
HRESULT OpenFileStream(LPCWSTR path, IStream** stream) {
    if (!stream) return E_POINTER;
    *stream = nullptr;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, 0);
    if (file == INVALID_HANDLE_VALUE) return FromLastError();
    HRESULT hr = S_OK;
    DWORD high = 0;
    DWORD size = GetFileSize(file, &high);
    HGLOBAL block = 0;
    // INVALID_FILE_SIZE can also be the low half of a real size, so the last error decides. Files
    // of 4 GiB or more are refused by the next test.
    if (size == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) {
        hr = FromLastError();
    } else if (high) {
        hr = E_OUTOFMEMORY;
    } else if (!(block = GlobalAlloc(GMEM_MOVEABLE, size))) {
        hr = FromLastError();
    } else {
        void* bytes = GlobalLock(block);
        DWORD read = 0;
        if (size && (!ReadFile(file, bytes, size, &read, nullptr) || read != size))
            hr = FromLastError();
        // Unlocking follows FromLastError because it can change the last error. The block must be
        // unlocked on both outcomes.
        GlobalUnlock(block);
        // FALSE keeps the stream from freeing the block when it is released, so there is exactly
        // one owner at any time.
        if (SUCCEEDED(hr)) hr = CreateStreamOnHGlobal(block, FALSE, stream);
        if (FAILED(hr)) GlobalFree(block);
    }
    CloseHandle(file);
    return hr;
}

namespace {

// Every frame decoded into the strip; false on any failure.
bool DecodeFrames(Image& image, const Display& display, IImagingFactory* factory,
                  IImageDecoder* decoder, const ImageInfo& info, UINT frames, bool animated) {
    // One bitmap serves every frame: the decoder fills it through the sink, it is drawn onto the
    // section, and the section is converted into the strip at column k × w. With frames 100 wide,
    // the third starts at column 200. The strip must be sized beforehand.
    LONG w = (LONG)info.Width, h = (LONG)info.Height;
    IBitmapImage* bitmap = nullptr;
    if (FAILED(factory->CreateNewBitmap(info.Width, info.Height, info.PixelFormat, &bitmap)))
        return false;
    IImageSink* sink = nullptr;
    IImage* picture = nullptr;
    SectionDc section;
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    bool ok = SUCCEEDED(bitmap->QueryInterface(IID_IImageSink, (void**)&sink)) &&
              SUCCEEDED(bitmap->QueryInterface(IID_IImage, (void**)&picture)) && black &&
              CreateSectionDc(w, h, &section);
    RECT all{0, 0, w, h};
    for (UINT k = 0; ok && k < frames; k++) {
        // A picture that is not a GIF has a single frame and skips the selection.
        if (animated) ok = SUCCEEDED(decoder->SelectActiveFrame(&FrameDimensionTime, k));
        ok = ok && SUCCEEDED(decoder->BeginDecode(sink, nullptr));
        if (!ok) break;
        HRESULT hr;
        // A decoder still waiting for its data answers E_PENDING; one that never stops
        // waiting is given up on.
        int tries = 0;
        while ((hr = decoder->Decode()) == E_PENDING && ++tries < 10000) {
        }
        // EndDecode is given the result even when decoding failed, so each successful BeginDecode
        // is matched. After the last try hr is still E_PENDING, which counts as a failure and ends
        // the loop.
        decoder->EndDecode(hr);
        ok = SUCCEEDED(hr);
        if (!ok) break;
        // Each frame on black by itself: frames are not composed over earlier ones.
        FillRect(section.dc, &all, black);
        ok = SUCCEEDED(picture->Draw(section.dc, &all, nullptr));
        if (ok) ConvertSectionToImage(section.bits, w, h, image, (LONG)k * w, display);
    }
    DeleteSectionDc(section);
    if (black) DeleteObject(black);
    Release(picture);
    Release(sink);
    bitmap->Release();
    return ok;
}

} // namespace

bool LoadAnimatedGif(Image& image, const Display& display, LPCWSTR path, UINT* frame_count) {
    // Old delays go before any check, so even a null path does not leave those of an earlier
    // picture.
    free(image.frame_delays);
    image.frame_delays = nullptr;
    if (!path) return false;
    Empty(image);
    IImagingFactory* factory = FactoryOf(display);
    if (!factory) return false;
    IStream* stream = nullptr;
    if (FAILED(OpenFileStream(path, &stream))) return false;
    HGLOBAL block = 0;
    // The stream does not own its block, so the handle is fetched here to be freed at the end.
    GetHGlobalFromStream(stream, &block);
    IImageDecoder* decoder = nullptr;
    ImageInfo info{};
    bool ok = SUCCEEDED(factory->CreateImageDecoder(stream, DecoderInitFlagBuiltIn1st, &decoder)) &&
              SUCCEEDED(decoder->GetImageInfo(&info)) && info.Width && info.Height;
    UINT frames = 1;
    bool animated = ok && info.RawDataFormat == ImageFormatGIF;
    // A GIF that reports no frames is refused; any other format loads as a strip of one frame
    // without delays.
    if (animated) ok = SUCCEEDED(decoder->GetFrameCount(&FrameDimensionTime, &frames)) && frames;
    // The strip's size in 64 bits: an outside file must not wrap it into a small buffer.
    uint64_t strip_width = (uint64_t)info.Width * frames;
    // A width of 70000 with 70000 frames makes 4900000000, which is refused here; in 32 bits it
    // would have wrapped to 605032704. The info fields are used only while ok holds.
    ok = ok && strip_width <= 0x7FFFFFFF && info.Height <= 0x7FFFFFFF &&
         SizeImage(image, (LONG)strip_width, (LONG)info.Height);
    if (ok && animated) {
        UINT size = 0;
        // A missing or unreadable delay list is no failure, as GetGifFrameDelay then supplies its
        // default; only running out of memory stops the load.
        if (SUCCEEDED(decoder->GetPropertyItemSize(PropertyTagFrameDelay, &size)) &&
            size >= sizeof(PropertyItem)) {
            void* delays = malloc(size);
            ok = delays != nullptr;
            if (ok && SUCCEEDED(decoder->GetPropertyItem(PropertyTagFrameDelay, size,
                                                         (PropertyItem*)delays)))
                image.frame_delays = delays;
            else
                free(delays);
        }
    }
    ok = ok && DecodeFrames(image, display, factory, decoder, info, frames, animated);
    // Released from the top down: the decoder reads from the stream, and the stream from the
    // block.
    Release(decoder);
    stream->Release();
    GlobalFree(block);
    // Callers should go by the return value, since the early returns above do not write
    // frame_count.
    if (frame_count) *frame_count = ok ? frames : 0;
    if (!ok) {
        Empty(image);
        free(image.frame_delays);
        image.frame_delays = nullptr;
    }
    return ok;
}

LONG GetGifFrameDelay(const Image& image, UINT frame) {
    // A file with fewer delays than frames, or a zero delay, runs at 10 frames a second.
    const LONG kDefault = 10;
    const PropertyItem* item = (const PropertyItem*)image.frame_delays;
    // Frames count from 1, and testing that first keeps frame - 1 from wrapping. The length is in
    // bytes, four to a delay: 12 bytes serve frames 1 to 3, and frame 4 gets the default.
    if (!item || !item->value || frame < 1 || frame - 1 >= item->length / 4) return kDefault;
    LONG delay = ((const LONG*)item->value)[frame - 1];
    return delay > 0 ? delay : kDefault;
}

// The box is both input and output: on success it receives the decoded size, on failure it keeps
// its values. The stream stays the caller's and is not released here.
HRESULT DecodeImageStream(Image& image, const Display& display, IStream* stream, LONG* box_width,
                          LONG* box_height, BOOL in_box) {
    if (!stream || !box_width || !box_height) return E_POINTER;
    IImagingFactory* factory = FactoryOf(display);
    if (!factory) return E_FAIL;
    IImage* picture = nullptr;
    HRESULT hr = factory->CreateImageFromStream(stream, &picture);
    if (FAILED(hr)) return hr;
    ImageInfo info{};
    hr = picture->GetImageInfo(&info);
    if (SUCCEEDED(hr) && (info.Width == 0 || info.Height == 0 || info.Width > 0x7FFFFFFF ||
                          info.Height > 0x7FFFFFFF))
        hr = E_FAIL;
    if (SUCCEEDED(hr)) {
        LONG w = (LONG)info.Width, h = (LONG)info.Height;
        // For a 1000 × 500 picture and a 480 × 800 box, in_box asks for 1600 × 800, and without it
        // the size is 480 × 240.
        if (in_box)
            FitSizeInBox(*box_width, *box_height, &w, &h);
        else
            FitSizeToBox(*box_width, *box_height, &w, &h);
        // Only a failure from here on empties the Image; the earlier ones leave its previous
        // picture in place.
        if (!SizeImage(image, w, h) ||
            !DecodeImageNative(image, display, picture, w, h, 0, 0, w, h)) {
            Empty(image);
            hr = E_FAIL;
        } else {
            *box_width = w;
            *box_height = h;
        }
    }
    picture->Release();
    return hr;
}

HRESULT GetStreamSize(IStream* stream, DWORD* size) {
    if (!stream || !size) return E_POINTER;
    LARGE_INTEGER zero;
    zero.QuadPart = 0;
    ULARGE_INTEGER end;
    // Seeking to the end returns the position there, which is the size.
    HRESULT hr = stream->Seek(zero, STREAM_SEEK_END, &end);
    if (FAILED(hr)) return hr;
    *size = end.LowPart;
    // Rewinds to the start, so the position the caller had is lost. If this fails, size is already
    // written but the result reports the failure.
    return stream->Seek(zero, STREAM_SEEK_SET, nullptr);
}
