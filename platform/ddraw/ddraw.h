// DirectDraw as the phone offers it in "ddraw.dll": one primary surface over the screen
// memory, locked for direct drawing. Programs load the library and look up
// DirectDrawCreate at run time.
#pragma once

#include "base/types.h"
#include "com/unknown.h"

#define DD_OK S_OK
#define DDERR_GENERIC E_FAIL
#define DDERR_INVALIDPARAMS E_INVALIDARG
#define DDERR_INVALIDOBJECT ((HRESULT)0x88760082)
#define DDERR_NOTLOCKED ((HRESULT)0x887601E6)
#define DDERR_OUTOFMEMORY E_OUTOFMEMORY
#define DDERR_UNSUPPORTED E_NOTIMPL
#define DDERR_SURFACEBUSY ((HRESULT)0x887601AE)
#define DDERR_SURFACELOST ((HRESULT)0x887601C2)

// Surface capabilities.
#define DDSCAPS_PRIMARYSURFACE 0x00000040u
#define DDSCAPS_SYSTEMMEMORY 0x00000080u
#define DDSCAPS_VIDEOMEMORY 0x00000100u

// Which fields of a surface description are valid.
#define DDSD_CAPS 0x00000001u
#define DDSD_HEIGHT 0x00000002u
#define DDSD_WIDTH 0x00000004u
#define DDSD_PITCH 0x00000008u
#define DDSD_XPITCH 0x00000010u
#define DDSD_PIXELFORMAT 0x00001000u
#define DDSD_LPSURFACE 0x00000800u

#define DDPF_RGB 0x00000040u

// Lock flags.
#define DDLOCK_DISCARD 0x00000004u
#define DDLOCK_WAITNOTBUSY 0x00000008u

#define DDSCL_NORMAL 0x00000000u
#define DDSCL_FULLSCREEN 0x00000001u

struct DDSCAPS {
    DWORD dwCaps;
};

struct DDPIXELFORMAT {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwFourCC;
    DWORD dwRGBBitCount;
    DWORD dwRBitMask;
    DWORD dwGBitMask;
    DWORD dwBBitMask;
    DWORD dwRGBAlphaBitMask;
};

struct DDSURFACEDESC {
    DWORD dwSize; // at least sizeof(DDSURFACEDESC)
    DWORD dwFlags;
    DWORD dwHeight;
    DWORD dwWidth;
    LONG lPitch;  // bytes between vertically adjacent pixels; may be negative
    LONG lXPitch; // bytes between horizontally adjacent pixels; may be negative
    DWORD dwBackBufferCount;
    DWORD dwRefreshRate;
    LPVOID lpSurface; // pixel (0, 0) of the surface as the user sees it
    DDPIXELFORMAT ddpfPixelFormat;
    DDSCAPS ddsCaps;
    DWORD dwSurfaceSize;
};
typedef DDSURFACEDESC* LPDDSURFACEDESC;

struct DDCAPS {
    DWORD dwSize; // at least sizeof(DDCAPS)
    DWORD dwCaps;
    DDSCAPS ddsCaps;
    DWORD dwVidMemTotal;
    DWORD dwVidMemFree;
};
typedef DDCAPS* LPDDCAPS;

struct IDirectDrawSurface : IUnknown {
    virtual HRESULT Lock(LPRECT rect, LPDDSURFACEDESC desc, DWORD flags, HANDLE event) = 0;
    virtual HRESULT Unlock(LPRECT rect) = 0;
    virtual HRESULT IsLost() = 0;
};
typedef IDirectDrawSurface* LPDIRECTDRAWSURFACE;

struct IDirectDraw : IUnknown {
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    virtual HRESULT GetCaps(LPDDCAPS driver, LPDDCAPS emulation) = 0;
    virtual HRESULT CreateSurface(LPDDSURFACEDESC desc, LPDIRECTDRAWSURFACE* surface,
                                  IUnknown* outer) = 0;
    virtual HRESULT RestoreAllSurfaces() = 0;
};
typedef IDirectDraw* LPDIRECTDRAW;

typedef HRESULT (*LPDIRECTDRAWCREATE)(LPGUID guid, LPDIRECTDRAW* out, IUnknown* outer);

// The library's export (programs look it up with GetProcAddressW).
HRESULT DirectDrawCreate(LPGUID guid, LPDIRECTDRAW* out, IUnknown* outer);

// For tests: DirectDraw objects and surfaces of this program not yet released.
int DirectDrawLiveObjects();
