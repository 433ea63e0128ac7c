// GDI as the suite uses it, in-process: window and screen device contexts over the
// phone's shared screen, memory contexts, 16-bit bitmaps, DIB sections of 16 and 24 bits,
// BitBlt with SRCCOPY and the pixel conversions, solid brushes and FillRect, the device's
// capabilities and the raw frame-buffer escape. Objects are handles private to the
// program; every live one is counted.
#pragma once

#include "base/types.h"

#define SRCCOPY 0x00CC0020u

// GetDeviceCaps indexes.
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define LOGPIXELSX 88
#define LOGPIXELSY 90

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5

#define BI_RGB 0u
#define BI_BITFIELDS 3u
#define DIB_RGB_COLORS 0u

struct BITMAPINFOHEADER {
    DWORD biSize; // at least sizeof(BITMAPINFOHEADER)
    LONG biWidth;
    LONG biHeight; // positive: rows from the bottom up; negative: top down
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};

struct RGBQUAD {
    BYTE rgbBlue, rgbGreen, rgbRed, rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

HDC GetDC(HWND window); // NULL: the whole screen
int ReleaseDC(HWND window, HDC dc);
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);

// A device-dependent bitmap: 16 bits per pixel (RGB565), rows top down, w × 2 bytes each.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits);
LONG SetBitmapBits(HBITMAP bitmap, DWORD bytes, const void* bits);
// 16 bits (X1R5G5B5) or 24 bits (B, G, R); rows rounded up to 4 bytes; zero-filled.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int which);

HBRUSH CreateSolidBrush(COLORREF colour);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);

// Only SRCCOPY: a copy with the conversions between the pixel formats of the two sides.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int source_x, int source_y,
            DWORD rop);

// Pixels held by the caller drawn as a DIB of that header would be by BitBlt (the same
// conversions and clipping): 16-bit X1R5G5B5 (BI_RGB) or RGB565 (BI_BITFIELDS, the three
// masks following the header), or 24-bit. Only the whole picture (start_scan 0, lines
// its height); source_y counts from the lower-left corner of a bottom-up picture. The
// number of lines, 0 on failure.
int SetDIBitsToDevice(HDC dest, int x, int y, DWORD width, DWORD height, int source_x, int source_y,
                      UINT start_scan, UINT lines, const void* bits, const BITMAPINFO* info,
                      UINT usage);

int GetDeviceCaps(HDC dc, int index);

// ---- The raw frame buffer. ----
#define GETRAWFRAMEBUFFER 0x00020001
#define FORMAT_565 1
#define FORMAT_555 2

struct RawFrameBufferInfo {
    WORD wFormat;
    WORD wBPP;
    void* pFramePointer;
    int cxStride;
    int cyStride;
    int cxPixels;
    int cyPixels;
};

// > 0 on success, 0 when the escape is not supported or the output does not fit.
int ExtEscape(HDC dc, int escape, int input_bytes, LPCSTR input, int output_bytes, LPSTR output);

// ---- Display settings. ----
#define DM_BITSPERPEL 0x00040000u
#define DM_PELSWIDTH 0x00080000u
#define DM_PELSHEIGHT 0x00100000u
#define DM_DISPLAYORIENTATION 0x00800000u
#define DM_DISPLAYQUERYORIENTATION 0x01000000u

#define DMDO_0 0
#define DMDO_90 1
#define DMDO_180 2
#define DMDO_270 4

#define CDS_TEST 0x00000002u
#define DISP_CHANGE_SUCCESSFUL 0
#define DISP_CHANGE_FAILED (-1)
#define DISP_CHANGE_BADMODE (-2)
#define DISP_CHANGE_BADPARAM (-5)

struct DEVMODEW {
    WCHAR dmDeviceName[32];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize; // at least sizeof(DEVMODEW)
    WORD dmDriverExtra;
    DWORD dmFields;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFrequency;
    DWORD dmDisplayOrientation;
    DWORD dmDisplayQuery;
};

// Only CDS_TEST with no device: reports the current orientation (and the user-view size
// and depth) in the fields asked for. Nothing is ever changed.
LONG ChangeDisplaySettingsEx(LPCWSTR device, DEVMODEW* mode, HWND window, DWORD flags,
                             LPVOID param);

// ---- Accounting (for tests and leak checks). ----
struct GdiCounts {
    int dcs;        // memory DCs not deleted
    int window_dcs; // GetDC without ReleaseDC
    int bitmaps;    // device-dependent bitmaps
    int sections;   // DIB sections
    int brushes;
    int fonts;
    int others;
};
GdiCounts GdiLiveObjects();
