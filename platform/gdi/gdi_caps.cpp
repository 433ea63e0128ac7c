// What the screen reports of itself: device capabilities, the raw frame-buffer escape and
// the display-settings query of the current orientation.
#include "gdi/gdi_objects.h"

#include "base/errors.h"
#include "screen/screen.h"

#include <cstring>

int GetDeviceCaps(HDC dc, int index) {
    {
        std::lock_guard<std::mutex> hold(GdiLock());
        if (!GdiFind(dc, GK_DC)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
    }
    int w = 0, h = 0;
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
        return ScreenDpi() < 0 ? 0 : ScreenDpi();
    case HORZRES:
        ScreenUserViewSize(&w, &h);
        return w;
    case VERTRES:
        ScreenUserViewSize(&w, &h);
        return h;
    case BITSPIXEL:
        return 16;
    case PLANES:
        return 1;
    default:
        return 0;
    }
}

int ExtEscape(HDC dc, int escape, int, LPCSTR, int output_bytes, LPSTR output) {
    {
        std::lock_guard<std::mutex> hold(GdiLock());
        if (!GdiFind(dc, GK_DC)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
    }
    if (escape != GETRAWFRAMEBUFFER) return 0;
    ScreenPage* page = ScreenMap();
    if (!page || ScreenGetSwitch(SW_RAW_UNSUPPORTED)) return 0;
    if (!output || output_bytes < (int)sizeof(RawFrameBufferInfo)) return 0;
    // Always the native layout, whatever the orientation: the raw buffer does not turn.
    RawFrameBufferInfo info{};
    uint32_t format = ScreenGetSwitch(SW_RAW_FORMAT);
    info.wFormat = (WORD)(format ? format : FORMAT_565);
    info.wBPP = 16;
    info.pFramePointer = ScreenPagePixels(page);
    info.cxStride = 2;
    info.cyStride = (int)page->native_width * 2 + (ScreenGetSwitch(SW_RAW_PADDED) ? 64 : 0);
    info.cxPixels = (int)page->native_width;
    info.cyPixels = (int)page->native_height;
    memcpy(output, &info, sizeof info);
    return 1;
}

LONG ChangeDisplaySettingsEx(LPCWSTR device, DEVMODEW* mode, HWND, DWORD flags, LPVOID) {
    if (device || !mode || mode->dmSize < sizeof(DEVMODEW) || !(flags & CDS_TEST)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return DISP_CHANGE_BADPARAM;
    }
    ScreenPage* page = ScreenMap();
    if (!page || ScreenGetSwitch(SW_CDS_FAIL)) return DISP_CHANGE_FAILED;
    int w = 0, h = 0;
    ScreenUserViewSize(&w, &h);
    if (mode->dmFields & DM_DISPLAYORIENTATION) mode->dmDisplayOrientation = ScreenOrientation();
    if (mode->dmFields & DM_PELSWIDTH) mode->dmPelsWidth = (DWORD)w;
    if (mode->dmFields & DM_PELSHEIGHT) mode->dmPelsHeight = (DWORD)h;
    if (mode->dmFields & DM_BITSPERPEL) mode->dmBitsPerPel = 16;
    return DISP_CHANGE_SUCCESSFUL;
}
