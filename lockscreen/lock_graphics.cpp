// The theme images, brushes and credit line, loaded once at start-up from the install
// folder's gfx folder. Optional pictures that are missing stay empty and draw nothing.
#include "lock_screen_draw.h"

#include "common/draw.h"
#include "common/helpers.h"
#include "common/image_load.h"
#include "common/image_transform.h"
#include "common/log.h"
#include "common/text_render.h"
#include "font/font.h"
#include "gdi/gdi.h"
#include "lock_globals.h"
#include "lock_operations.h"
#include "text/wprintf.h"
#include "time/time.h"

static_assert(NOTIFY_KIND_COUNT == NotifyKindCount, "one notice cell and badge per kind");

// "%s\gfx\%s" of the install folder; false when the path does not fit.
static bool GfxPath(const LockGlobals& g, WCHAR* path, size_t size, LPCWSTR name) {
    return swprintf(path, size, u"%s\\gfx\\%s", g.InstallDir, name) >= 0;
}

static bool GfxExists(const LockGlobals& g, LPCWSTR name) {
    WCHAR path[MAX_PATH];
    return GfxPath(g, path, MAX_PATH, name) && FileExists(path);
}

// The picture at its own size; a missing or unreadable one leaves the Image empty.
static BOOL LoadGfx(const LockGlobals& g, Image& image, LPCWSTR name) {
    WCHAR path[MAX_PATH];
    if (!GfxPath(g, path, MAX_PATH, name)) {
        ResetImage(image, TRUE);
        return 0;
    }
    return LoadImageFile(image, g.display, path, FitNone, 0, 0, FALSE);
}

bool LoadKnobPicture(LockGlobals& g, LPCWSTR name) {
    if (!GfxExists(g, name)) return false;
    LoadGfx(g, g.gfx.KnobImage, name);
    g.layout.KnobWidth = g.gfx.KnobImage.width / 2;
    return true;
}

void LoadSliderArrows(LockGlobals& g) {
    LPCWSTR name =
        g.settings.SliderPosition && GfxExists(g, u"arrows2.png") ? u"arrows2.png" : u"arrows.png";
    LoadGfx(g, g.gfx.KnobImage, name);
    g.layout.KnobWidth = g.gfx.KnobImage.width / 2;
}

void MakeBottomCurtain(LockGlobals& g, LONG height) {
    if (!g.settings.BottomCurtain || height <= 0) {
        ResetImage(g.gfx.BottomCurtainImage, TRUE);
        return;
    }
    ResizeImage(g.gfx.BottomCurtainImage, g.display, g.gfx.TopBarImage, 1, height);
}

// The product name and the web address on one line; the address's own width is the
// tail the credit ticker keeps in view.
static void MakeCreditLine(LockGlobals& g) {
    const LockSettings& s = g.settings;
    WCHAR text[64];
    swprintf(text, 64, u"%s%s", kCreditText, kWebAddress);
    RenderText(g.gfx.CreditImage, g.display, g.sizes.StatusFontSize, 400, s.TextColour, text,
               DT_SINGLELINE, 0, 0, 0, s.TextBackground, s.ShadowFlag, s.ShadowOffset);
    Image tail;
    RenderText(tail, g.display, g.sizes.StatusFontSize, 400, s.TextColour, kWebAddress,
               DT_SINGLELINE, 0, 0, 0, s.TextBackground, s.ShadowFlag, s.ShadowOffset);
    g.gfx.CreditTailWidth = tail.width;
}

static void InitBrushRgb(const LockGlobals& g, Brush& brush, BYTE r, BYTE gr, BYTE b) {
    InitBrush(brush, RgbToPixel(g.display, r, gr, b));
}

void LoadGraphics(LockGlobals& g) {
    LockSettings& s = g.settings;
    LockGraphics& x = g.gfx;
    if (s.DebugOn) WriteLog(u"Start loading gfx");
    MakeCreditLine(g);
    LoadGfx(g, x.TopBarImage, u"topbar.png");
    if (s.TopCurtain == 2) LoadGfx(g, x.TopCurtainImage, u"ftopbar.png");
    LoadGfx(g, x.PressedImage, u"ppressed.png");
    LoadGfx(g, x.StatusStripImage, u"system.png");
    LoadGfx(g, x.NoticeImage, u"notice.png");
    x.NoticeFrameWidth = x.NoticeImage.width / NOTIFY_KIND_COUNT;
    LoadGfx(g, x.BadgeCircleImage, u"RedCircle.png");
    x.BadgeWidth = x.BadgeCircleImage.width / 2;
    LoadGfx(g, x.TriangleImage, u"triangle.png");
    if (!s.NoSoftKey) {
        LoadSliderArrows(g);
        // Without a track picture an invisible strip still gives the layout its width.
        if (!LoadGfx(g, x.TrackImage, u"sliden.png"))
            CreateBlankImage(x.TrackImage, g.display, ScaleForDpi(202), 1, 0, TRUE, 0);
        MakeBottomCurtain(g, ScaleForDpi(60));
    }
    InitBrushRgb(g, x.CurtainBrush, 0, 0, 0);
    InitBrushRgb(g, x.StatusBarBrush, 230, 230, 230);
    InitBrushRgb(g, x.PadBlueBrush, 0, 50, 240);
    InitBrushRgb(g, x.PadRedBrush, 255, 0, 0);
    ReadSignalStrength(g); // and from it the signal level
    LoadClock(g);
    if (s.Clock2Path[0] && !HasClockImages(g, s.Clock2Path)) s.Clock2Path[0] = 0;
    LoadGfx(g, x.ConnectionIconsImage, u"conicon.png");
    x.ConnectionIconWidth = x.ConnectionIconsImage.width / 7;
    if (s.ShowBattery == 2) LoadBatteryImages(g);
    if (s.DebugOn) WriteLog(u"gfx loaded 0x%0X", GetTickCount());
}
