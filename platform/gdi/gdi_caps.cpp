// What the screen reports of itself: device capabilities, the raw frame-buffer escape and
// the display-settings query of the current orientation.
#include "gdi/gdi_objects.h"

#include "base/errors.h"
#include "ipc/link.h"
#include "ipc/profile.h"
#include "power/power_ops.h"
#include "screen/screen.h"

#include <cstring>

// Answers questions about the screen rather than drawing on it. GetDeviceCaps and ExtEscape use
// the DC merely as a ticket: they check the handle under GdiLock(), let the lock go, and then ask
// the screen page, the link or the profile. Sizes come from two sources: the user view, which
// turns with the orientation, and the native page, which does not. Screen switches can make the
// raw frame-buffer escape and ChangeDisplaySettingsEx fail or report other values.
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
        // A negative dpi is reported as 0, the same answer as for an unknown index.
        return ScreenDpi() < 0 ? 0 : ScreenDpi();
    case HORZRES:
        ScreenUserViewSize(&w, &h);
        return w;
    case VERTRES:
        ScreenUserViewSize(&w, &h);
        return h;
    case BITSPIXEL:
        // Agrees with the GL_565 layout that GdiViewOf gives screen and window DCs.
        return 16;
    case PLANES:
        return 1;
    default:
        return 0;
    }
}

// The display's power switch (SETPOWERMANAGEMENT), where the profile's screen has one:
// the panel goes off or on without a power-state broadcast.
static int DisplayPowerEscape(int escape, int input_bytes, LPCSTR input) {
    constexpr int kQueryEscSupport = 8;
    constexpr int kSetPowerManagement = 6147;
    if (!ProfileBool(LinkProfile(), "screen.power_escape", true)) return 0;
    if (escape == kQueryEscSupport) {
        DWORD asked = 0;
        if (!input || input_bytes < (int)sizeof asked) return 0;
        // Copied out because a char pointer promises no alignment for a DWORD.
        memcpy(&asked, input, sizeof asked);
        return asked == (DWORD)kSetPowerManagement ? 1 : 0;
    }
    // {length 12, DPMS version 1, power state 1 on or 4 off}
    DWORD vpm[3] = {};
    if (!input || input_bytes < (int)sizeof vpm) return 0;
    memcpy(vpm, input, sizeof vpm);
    // The structure must state its own size, 12, and a power state of 1 or 4; other states are
    // refused before anything is sent.
    if (vpm[0] != sizeof vpm || (vpm[2] != 1 && vpm[2] != 4)) return 0;
    WireWriter w;
    // State 1 is sent as 1 and state 4 as 0.
    PowerPutValue(w, PowerValue{vpm[2] == 1 ? 1u : 0u});
    return LinkCall(OP_POWER_PANEL, w) ? 1 : 0;
}

int ExtEscape(HDC dc, int escape, int input_bytes, LPCSTR input, int output_bytes, LPSTR output) {
    {
        std::lock_guard<std::mutex> hold(GdiLock());
        if (!GdiFind(dc, GK_DC)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
    }
    // Handled before ScreenMap(), so the power escapes do not depend on a mapped screen.
    if (escape == 8 || escape == 6147) return DisplayPowerEscape(escape, input_bytes, input);
    if (escape != GETRAWFRAMEBUFFER) return 0;
    ScreenPage* page = ScreenMap();
    if (!page || ScreenGetSwitch(SW_RAW_UNSUPPORTED)) return 0;
    if (!output || output_bytes < (int)sizeof(RawFrameBufferInfo)) return 0;
    // Always the native layout, whatever the orientation: the raw buffer does not turn.
    RawFrameBufferInfo info{};
    uint32_t format = ScreenGetSwitch(SW_RAW_FORMAT);
    // A switch value of 0 means no override, which leaves RGB565.
    info.wFormat = (WORD)(format ? format : FORMAT_565);
    info.wBPP = 16;
    info.pFramePointer = ScreenPagePixels(page);
    info.cxStride = 2;
    // A page 480 pixels wide gives 960 bytes per row, or 1024 with the padding switch on.
    info.cyStride = (int)page->native_width * 2 + (ScreenGetSwitch(SW_RAW_PADDED) ? 64 : 0);
    info.cxPixels = (int)page->native_width;
    info.cyPixels = (int)page->native_height;
    memcpy(output, &info, sizeof info);
    return 1;
}

LONG ChangeDisplaySettingsEx(LPCWSTR device, DEVMODEW* mode, HWND, DWORD flags, LPVOID) {
    // CDS_TEST is required, so a call that asks for a real mode change is turned down as a bad
    // parameter.
    if (device || !mode || mode->dmSize < sizeof(DEVMODEW) || !(flags & CDS_TEST)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return DISP_CHANGE_BADPARAM;
    }
    ScreenPage* page = ScreenMap();
    if (!page || ScreenGetSwitch(SW_CDS_FAIL)) return DISP_CHANGE_FAILED;
    int w = 0, h = 0;
    ScreenUserViewSize(&w, &h);
    // dmFields selects what is filled in; members whose flag is not set keep the caller's values.
    if (mode->dmFields & DM_DISPLAYORIENTATION) mode->dmDisplayOrientation = ScreenOrientation();
    if (mode->dmFields & DM_PELSWIDTH) mode->dmPelsWidth = (DWORD)w;
    if (mode->dmFields & DM_PELSHEIGHT) mode->dmPelsHeight = (DWORD)h;
    if (mode->dmFields & DM_BITSPERPEL) mode->dmBitsPerPel = 16;
    return DISP_CHANGE_SUCCESSFUL;
}
