// The skin pictures, the registration with the service, the screen-sized images, and the
// texts of "lang.ini" with their caption images.
#include "browser/browser_globals.h"
#include "browser/browser_shell.h"
#include "browser/browser_skin.h"

#include "common/draw.h"
#include "common/image_load.h"
#include "common/image_transform.h"
#include "common/lang.h"
#include "common/log.h"
#include "common/scale.h"
#include "common/text_render.h"
#include "file/crt_file.h"
#include "font/font.h"
#include "gdi/gdi.h"
#include "process/modules.h"
#include "protocol/protocol.h"
#include "registry/state.h"
#include "text/wprintf.h"
#include "text/wstring.h"
#include "window/message.h"
#include "window/window.h"

#include <cstdio>

namespace {

// The three colours have equal red, green and blue parts, so the byte order of a COLORREF does not
// matter for them.
constexpr COLORREF DARK_TEXT = 0x0A0A0A;
constexpr COLORREF LIGHT_BACK = 0xC8C8C8;
constexpr COLORREF WHITE = 0xFFFFFF;

LONG s(LONG n) {
    return ScaleForDpi(n);
}

// The image is reset first, so a path that does not fit leaves no earlier picture behind.
void LoadSkin(Image& image, LPCWSTR name) {
    WCHAR path[MAX_PATH];
    ResetImage(image, FALSE);
    if (BrowserGfxPath(name, path))
        LoadImageFile(image, g_browser.display, path, FitNone, 0, 0, FALSE);
}

// Posts without waiting for an answer and hands over the browser's window handle. Without a
// service window nothing is sent.
void PostToService(UINT msg) {
    if (HWND service = FindWindowW(SERVICE_WINDOW, SERVICE_WINDOW))
        PostMessageW(service, msg, (WPARAM)g_browser.BrowserWindow, 0);
}

// Cuts the program's own path at the last backslash. The folder is kept without a closing one,
// since the path patterns add theirs.
void SetInstallFolder() {
    BrowserGlobals& g = g_browser;
    WCHAR path[MAX_PATH] = {};
    GetModuleFileNameW(0, path, MAX_PATH);
    if (WCHAR* cut = wcsrchr(path, u'\\')) *cut = 0;
    StringCchCopyW(g.InstallFolder, MAX_PATH, path);
}

} // namespace

// Needs the display, the screen size and the menu text scale ready. Each size is taken from its
// picture right after loading, and later steps in this function build on those sizes.
void LoadGfx() {
    BrowserGlobals& g = g_browser;
    BrowserImages& im = g.images;
    DebugLog(u"Start loading gfx");
    // Has to come first: LoadSkin finds each picture through InstallFolder, and the request paths
    // and "lang.ini" use it later.
    SetInstallFolder();
    LoadSkin(im.TopBarImage, u"sttopbar.png");
    LoadSkin(im.ButtonImage, u"stbutton.png");
    // The strip holds three equal cells side by side, so a width of 240 gives 80. Division drops
    // any remainder, which means the picture width should be a multiple of three.
    g.ButtonWidth = im.ButtonImage.width / 3;
    g.ButtonHeight = im.ButtonImage.height;
    LoadSkin(im.SubFolderArrowImage, u"subbutton.png");
    LoadSkin(im.MenuRowImage, u"stbuttonL.png");
    g.MenuRowWidth = im.MenuRowImage.width / 2;
    g.MenuRowHeight = im.MenuRowImage.height;
    LoadSkin(im.StatusIconStrip, u"stsystem.png");
    LoadSkin(im.FolderIconImage, u"iconfolder.png");
    LoadSkin(im.DataIconStrip, u"stconicon.png");
    // Seven icons side by side in one strip.
    g.DataIconWidth = im.DataIconStrip.width / 7;
    LoadSkin(im.ChargeImage, u"stcharge.png");
    g.ChargeFrameWidth = im.ChargeImage.width / 2;
    LoadSkin(im.ZoomButtonsImage, u"zoominout.png");
    g.ZoomButtonWidth = im.ZoomButtonsImage.width / 2;
    LoadSkin(im.ArrowButtonsImage, u"sarrows.png");
    g.ArrowButtonWidth = im.ArrowButtonsImage.width / 2;
    LoadSkin(im.PressedImage, u"ppressed.png");
    LoadSkin(im.BackButtonImage, u"sback.png");
    LoadSkin(im.MenuButtonImage, u"smenu.png");
    LoadSkin(im.AddMarkImage, u"add.png");

    InitBrush(g.BarBrush, RgbToPixel(g.display, 240, 240, 240));
    InitBrush(g.AccentBrush, RgbToPixel(g.display, 82, 112, 246));
    // Stays 0 when the registry read fails, which gives no signal bars.
    DWORD raw = 0;
    RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Signal Strength Raw", &raw);
    // Adds 5 before dividing by 20, so a bar is counted slightly early: 14 gives 0, 15 gives 1 and
    // 75 gives 4.
    g.SignalBars = (BYTE)((BYTE)(raw + 5) / 20);
    PostToService(WM_GetBattery);
    // Registers this window with the service; CloseBrowser takes it back with WM_RemoveClient in
    // mode 0.
    PostToService(WM_AddClient);

    // Room for seven rows with a gap each, plus a margin. With a row height of 30 and no scaling
    // this is (30 + 4) * 7 + 15 = 253. MenuRowHeight must be known by now.
    LONG menu_height = (g.MenuRowHeight + s(4)) * 7 + s(15);
    ResizeImage(im.MenuBackgroundImage, g.display, im.TopBarImage, 1, menu_height);
    CreateBlankImage(im.ViewerSlots[0], g.display, g.ScreenWidth, g.ScreenHeight, 0, TRUE, 32);
    // Slots 1 and 2 are made from slot 0, so slot 0 has to exist first.
    CropImage(im.ViewerSlots[1], im.ViewerSlots[0], 0, 0, 0, 0, 0);
    CropImage(im.ViewerSlots[2], im.ViewerSlots[0], 0, 0, 0, 0, 0);
    // Skipped while the grid has no thumbnail size, so that no image of size zero is asked for.
    if (g.GridThumbSize > 0)
        CreateBlankImage(im.ThumbnailScratch, g.display, g.GridThumbSize, g.GridThumbSize, 0, TRUE,
                         32);
    DebugLog(u"gfx loaded (z=%d)", g.ZoomFactor);
}

// Runs after LoadGfx, because it needs InstallFolder and TopBarImage. TextHeight, ScreenWidth and
// GridThumbSize must be set as well, since the images made here are sized by them.
void LoadLangTexts() {
    BrowserGlobals& g = g_browser;
    BrowserTexts& t = g.texts;
    BrowserImages& im = g.images;
    const Display& d = g.display;
    WCHAR path[MAX_PATH];
    FILE* file = nullptr;
    // A path that is too long gives a negative result and the open is skipped. The file then stays
    // null, as it does when "lang.ini" is missing, and the reads below still run with their
    // fallbacks.
    if (_snwprintf(path, MAX_PATH, u"%s\\lang.ini", g.InstallFolder) > 0)
        file = _wfopen(path, u"rb");
    // One font serves every caption made through the lambda below; it is deleted only after the
    // last of them.
    HFONT font = CreateTahomaFont(g.TextHeight, 700, FALSE);
    auto caption = [&](Image& image, LPCWSTR text, COLORREF colour, COLORREF back) {
        ResetImage(image, FALSE);
        RenderTextWithFont(image, d, font, colour, text, DT_SINGLELINE, 0, 0, 0, back, FALSE, 0);
    };
    // The size must equal the capacity of the array in BrowserTexts, terminator included. The
    // fallback for WallpaperFolder has 29 characters and fills its 30 exactly, so longer wording
    // needs a larger array and a larger number here.
    auto read = [&](LPCWSTR key, WCHAR* buffer, LPCWSTR fallback, int size) {
        ReadLangString(file, key, buffer, fallback, size);
    };
    caption(im.QuestionMarkImage, u" ?", WHITE, 0);
    read(u"s_OK=", t.Ok, u"OK", 10);
    caption(im.OkCaptionImage, t.Ok, DARK_TEXT, LIGHT_BACK);
    read(u"s_NoService=", t.NoService, u"No Service", 30);
    read(u"s_FlightMode=", t.FlightMode, u"Flight Mode", 30);
    read(u"s_VeyraWallpaperFolder=", t.WallpaperFolder, u"Set as Veyra Wallpaper Folder", 30);
    read(u"s_VeyraWallpaper=", t.Wallpaper, u"Set as Veyra Wallpaper", 30);
    read(u"s_Portrait=", t.Portrait, u"Portrait", 20);
    read(u"s_Landscape=", t.Landscape, u"Landscape", 20);
    read(u"s_Cancel=", t.Cancel, u"Cancel", 30);
    caption(im.CancelCaptionImage, t.Cancel, DARK_TEXT, LIGHT_BACK);
    // The Cancel text is rendered a second time in white, for use as the close caption.
    caption(im.CloseCaptionImage, t.Cancel, WHITE, 0);
    read(u"s_Delete=", t.Delete, u"Delete", 30);
    read(u"s_SortByTime=", t.SortByTime, u"Sort by Time", 30);
    read(u"s_SortByName=", t.SortByName, u"Sort by Name", 30);
    read(u"s_Refresh=", t.Refresh, u"Refresh", 30);
    read(u"s_VeyraSound=", t.Sound, u"Set as Lock/Unlock Sound", 30);
    read(u"s_Play=", t.Play, u"Play", 10);
    read(u"s_Stop=", t.Stop, u"Stop", 10);
    read(u"s_Lock=", t.Lock, u"Lock", 10);
    read(u"s_Unlock=", t.Unlock, u"Unlock", 10);
    read(u"s_LoadThisTheme=", t.LoadThisTheme, u"Load this Theme", 30);
    read(u"s_UnlockRunExe=", t.UnlockRunExe, u"Run other app when unlock", 30);
    read(u"s_AddThisExe=", t.AddThisExe, u"Add this EXE to Exception", 30);
    read(u"s_NoPicture=", t.NoPicture, u"no picture here.", 30);
    ResetImage(im.NoPictureImage, FALSE);
    RenderText(im.NoPictureImage, d, g.TextHeight, 400, DARK_TEXT, t.NoPicture, DT_SINGLELINE, 0, 0,
               0, LIGHT_BACK, FALSE, 0);
    read(u"s_FileCorrupt=", t.FileCorrupt, u"file corrupted.", 30);
    ResetImage(im.FileCorruptImage, FALSE);
    // With a known thumbnail size the text is centred and wrapped to fit a grid cell; otherwise it
    // is one line of its own length.
    RenderText(im.FileCorruptImage, d, g.TextHeight, 400, WHITE, t.FileCorrupt,
               g.GridThumbSize > 0 ? DT_CENTER | DT_WORDBREAK : DT_SINGLELINE, g.GridThumbSize,
               g.GridThumbSize, 0, 0, FALSE, 0);
    read(u"s_AscendSymbol=", t.AscendSymbol, u"\u25B2", 30);
    read(u"s_DescendSymbol=", t.DescendSymbol, u"\u25BC", 30);
    read(u"s_BrowseHints=", t.BrowseHints, u"tap folder to browse or arrow to view the sub-folder.",
         80);
    ResetImage(im.BrowseHintImage, FALSE);
    // The 17 is DT_CENTER | DT_WORDBREAK, so the hint wraps within the screen width.
    RenderText(im.BrowseHintImage, d, s(12), 300, WHITE, t.BrowseHints, 17, g.ScreenWidth, s(24), 0,
               0, FALSE, 0);
    read(u"s_Done=", t.Done, u"Done", 20);
    LoadSkin(im.DoneButtonImage, u"pbutton.png");
    // Done holds at most 19 characters, so with the two added spaces and the terminator 22 of the
    // 32 are used.
    WCHAR done[32];
    _snwprintf(done, 32, u" %s ", t.Done);
    // A button picture that did not load has no width, and the caption is left out.
    if (im.DoneButtonImage.width) FitCaptionOnButton(im.DoneButtonImage, done);
    if (font) DeleteObject(font);
    // Depends on the hint rendered above: a hint 24 high gives 24 + 34 = 58 without scaling. A
    // taller translation makes the header band taller too.
    LONG band = GetImageSize(im.BrowseHintImage).cy + s(34);
    ResizeImage(im.BarBandImage, d, im.TopBarImage, 1, band);
    g.HeaderBandHeight = band;
    if (file) fclose(file);
}
