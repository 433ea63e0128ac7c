// Picture files decoded by the phone's imaging library into Images in the display's
// format: fitted to a box, with PNG transparency as an alpha plane, animated GIFs as a
// strip of frames with their delays, and pictures from streams (contact pictures).
#pragma once

#include "com/stream.h"
#include "common/display.h"
#include "common/image.h"
#include "imaging/imaging.h"

// How LoadImageFile sizes a picture of W × H for a box (big and small: its larger and
// smaller side).
enum FitMode : BYTE {
    FitNone = 0,        // W × H
    FitLongSide = 1,    // scaled down so one side is big, when both sides exceed it
    FitThumbnail = 2,   // as 1, through the library's thumbnail
    FitBoxIfLarger = 3, // FitSizeToBox when a side exceeds small
    FitBox = 4,         // FitSizeToBox always
};

// An Image no larger than this is decoded; larger pictures are refused.
constexpr size_t kMaxDecodedImageBytes = 64u << 20;

// The process's imaging factory, made on first use (failure is remembered, not retried).
IImagingFactory** CreateImagingFactory();
IImagingFactory* GetImagingFactory();

// The size a picture of width × height gets in a box by mode; for FitThumbnail when it
// scales, thumbnail is set. box 0 × 0 is the display's logical size.
void FitModeSize(const Display& display, BYTE mode, LONG box_width, LONG box_height, LONG width,
                 LONG height, LONG* out_width, LONG* out_height, bool* thumbnail);

// No path: the Image becomes a copy of the back buffer. Otherwise the file decoded by the
// fit mode (keep: the decoded file stays with the Image for later decoding). 1, or 0 with
// the Image empty.
BOOL LoadImageFile(Image& image, const Display& display, LPCWSTR path, BYTE fit_mode,
                   LONG box_width, LONG box_height, BOOL keep);
BOOL DecodeImageFile(Image& image, const Display& display, LPCWSTR path, BYTE fit_mode,
                     LONG box_width, LONG box_height);
BOOL DecodeImageFileKeep(Image& image, const Display& display, LPCWSTR path, BYTE fit_mode,
                         LONG box_width, LONG box_height);

// The rectangle of source decoded at width × height into the Image's existing pixels
// (and, for the ARGB one, its alpha plane: (A + 1) >> 3), packed row after row. 0 when
// the rectangle is not inside width × height or the Image's buffers are too small.
BOOL DecodeImageArgb(Image& image, const Display& display, IImage* source, LONG width, LONG height,
                     LONG left, LONG top, LONG right, LONG bottom);
BOOL DecodeImageNative(Image& image, const Display& display, IImage* source, LONG width,
                       LONG height, LONG left, LONG top, LONG right, LONG bottom);

// The whole file in a movable memory block under a stream that leaves the block to the
// caller (GetHGlobalFromStream; GlobalFree after the stream's release).
HRESULT OpenFileStream(LPCWSTR path, IStream** stream);
// Every frame of a GIF side by side (frame k at columns k × W); any other picture as one
// frame. The frame delays are kept with the Image.
bool LoadAnimatedGif(Image& image, const Display& display, LPCWSTR path, UINT* frame_count);
// The delay of frame (from 1) in hundredths of a second; 10 when the Image has none for it.
LONG GetGifFrameDelay(const Image& image, UINT frame);

// A picture from a stream fitted into the box (FitSizeInBox with in_box, else
// FitSizeToBox); the box becomes the Image's size.
HRESULT DecodeImageStream(Image& image, const Display& display, IStream* stream, LONG* box_width,
                          LONG* box_height, BOOL in_box);
// The stream's size (low 32 bits); the stream is left at its start.
HRESULT GetStreamSize(IStream* stream, DWORD* size);
