// The status bar's state, kept current by the service's broadcasts, and its drawing.
#include "browser/status_bar.h"

#include "browser/browser_globals.h"
#include "browser/browser_shell.h"

#include "common/draw.h"
#include "common/helpers.h"
#include "common/image_load.h"
#include "common/log.h"
#include "common/scale.h"
#include "common/sound_profile.h"
#include "common/text_render.h"
#include "file/files.h"
#include "font/font.h"
#include "protocol/protocol.h"
#include "registry/state.h"
#include "text/wprintf.h"
#include "text/wstring.h"
#include "time/format.h"
#include "time/time.h"

namespace {

// Keeps the state behind the status bar in g_browser and draws it from there. Registry reads fill
// the state at first, and broadcasts then update single fields, so both must use the same icon
// codes. Operator and clock texts are rendered into images when they change, and the drawing only
// copies those images. The operator's x position also tells the drawing whether a network name was
// read.
constexpr LPCWSTR PHONE_STATE = u"System\\State\\Phone";
constexpr LPCWSTR HARDWARE_STATE = u"System\\State\\Hardware";
constexpr DWORD STATUS_RADIO_OFF = 0x10;
constexpr COLORREF STATUS_TEXT = 0x0A0A0A;
constexpr COLORREF STATUS_BACK = 0xC8C8C8;

LONG s(LONG n) {
    return ScaleForDpi(n);
}

DWORD ReadStateDword(LPCWSTR key, LPCWSTR name) {
    DWORD value = 0;
    RegistryGetDWORD(HKEY_LOCAL_MACHINE, key, name, &value);
    return value;
}

bool Exists(LPCWSTR path) {
    DWORD attributes = GetFileAttributesW(path);
    DebugLog(u"%s (%d)", path, attributes != INVALID_FILE_ATTRIBUTES);
    return attributes != INVALID_FILE_ATTRIBUTES;
}

// The image is emptied first, then given the text in the bar's colours; the drawing later leaves
// out the background by colour key.
void RenderStatusText(Image& image, LPCWSTR text) {
    ResetImage(image, FALSE);
    RenderText(image, g_browser.display, s(13), 400, STATUS_TEXT, text, DT_SINGLELINE, 0, 0, 0,
               STATUS_BACK, FALSE, 0);
}

// The logo of a named operator; false (nothing loaded) when the name may not name a file.
// 1 loaded, 0 missing, -1 there but not a picture.
int LoadOperatorLogo(LPCWSTR name) {
    BrowserGlobals& g = g_browser;
    if (!IsPlainOperatorName(name)) return 0;
    WCHAR path[MAX_PATH];
    int n = _snwprintf(path, MAX_PATH, u"%s\\gfx\\operator\\%s.png", g.InstallFolder, name);
    // _snwprintf returns a negative number when the path is cut, and exactly MAX_PATH leaves no
    // room for the zero; neither result is a usable string.
    if (n < 0 || n >= MAX_PATH) return 0;
    WriteLog(u"Operator Logo: %s", path);
    if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) return 0;
    return LoadImageFile(g.images.OperatorImage, g.display, path, FitNone, 0, 0, FALSE) ? 1 : -1;
}

void DrawStripIcon(BYTE code, LONG x) {
    BrowserGlobals& g = g_browser;
    DrawStripIcon(g.display, g.images.StatusIconStrip, code, x, 29);
}

void DrawSignalBars() {
    BrowserGlobals& g = g_browser;
    SelectBrush(g.display, &g.AccentBrush);
    FillSignalBars(g.display, g.SignalBars, 29);
}

void DrawOperator() {
    BrowserGlobals& g = g_browser;
    const Image& op = g.images.OperatorImage;
    SIZE size = GetImageSize(op);
    DrawImageRect(op, g.display, g.OperatorX, (g.StatusBarHeight - size.cy) / 2, size.cx, size.cy,
                  0, 0, BlitColorKey, 32);
    LONG after = s(1) + g.OperatorX + size.cx;
    // UpdateOperatorText sets this position to s(22) only after reading a name, leaving space on
    // the left for the signal bars. At s(1) the image is a flight mode or no service notice.
    if (g.OperatorX == s(1)) { // no operator known: no bars, no data class
        if (g.StatusIcons[4]) DrawStripIcon(7, after);
        return;
    }
    if (g.DataClass) {
        const Image& icons = g.images.DataIconStrip;
        DrawImageRect(icons, g.display, after, s(1), g.DataIconWidth, GetImageSize(icons).cy,
                      g.DataIconWidth * (g.DataClass - 1), 0, BlitSrcCopy, 29);
    } else if (g.StatusIcons[4]) {
        DrawStripIcon(7, after);
    }
    DrawSignalBars();
}

void DrawBattery() {
    BrowserGlobals& g = g_browser;
    if (g.BatteryLevel > 100) return;
    LONG unit = s(8);
    // With a unit of 8, level 100 fills 102 * 8 / 50 = 16 pixels, level 50 fills 8, and levels up
    // to 4 fill none.
    LONG fill = (g.BatteryLevel + 2) * unit / 50;
    if (fill > 0) {
        // The strip holds two versions of the fill, one above the other; levels of 20 and less use
        // the lower one.
        LONG row = g.BatteryLevel > 20 ? 0 : unit;
        DrawImageRect(g.images.StatusIconStrip, g.display, g.layout.BatteryFillX, s(4), fill, unit,
                      s(132), row, BlitSrcCopy, 32);
    }
    if (g.BatteryState) {
        const Image& mark = g.images.ChargeImage;
        // The mark's image has two frames side by side, and the second is shown at exactly 100.
        DrawImageRect(mark, g.display, g.layout.BatteryFillX + s(2), s(4), g.ChargeFrameWidth,
                      GetImageSize(mark).cy, g.BatteryLevel == 100 ? g.ChargeFrameWidth : 0, 0,
                      BlitSrcCopy, 32);
    }
}

} // namespace

// The name becomes part of a file path, so separators, colons, control characters and ".." are
// refused: they could lead out of the operator folder or make an invalid path. An empty name is
// refused too.
bool IsPlainOperatorName(LPCWSTR name) {
    if (!name || !name[0]) return false;
    for (const WCHAR* c = name; *c; c++) {
        if (*c < 0x20 || *c == u'\\' || *c == u'/' || *c == u':') return false;
        if (c[0] == u'.' && c[1] == u'.') return false;
    }
    return true;
}

// Places icons from the battery leftwards in slot order. An empty slot takes no space, so the
// later icons close up, and a code outside the table is skipped before it can index it.
void StatusIconPositions(LONG xs[4]) {
    BrowserGlobals& g = g_browser;
    LONG x = g.layout.BatteryX + s(1);
    for (int slot = 0; slot < 4; slot++) {
        BYTE code = g.StatusIcons[slot];
        xs[slot] = NO_ICON;
        if (!code || code >= STATUS_ICON_CODES) continue;
        // x moves left by the icon's width and a gap, the sum doubled on a high-DPI screen, and
        // the new x is the icon's left edge.
        x -= (s(1) + StatusIconTable[code].width) << (BYTE)IsHighDpi;
        xs[slot] = x;
    }
}

void SetBattery(BYTE level, BYTE power) {
    g_browser.BatteryLevel = level;
    g_browser.BatteryState = power;
    // External power at a full battery gets its own state, 2. DrawBattery only asks whether the
    // state is non-zero.
    if (power == 1 && level == 100) g_browser.BatteryState = 2;
}

void ReadRingerIcon() {
    UpdateSoundProfile(&g_browser.StatusIcons[0]);
}

void ReadHardwareIcons() {
    BrowserGlobals& g = g_browser;
    ReadRingerIcon();
    DWORD headset = ReadStateDword(HARDWARE_STATE, u"Headset");
    DWORD bluetooth = ReadStateDword(HARDWARE_STATE, u"Bluetooth");
    // Bluetooth audio bits join the wired one so that one test can rank them: 0x04 wins over 0x10,
    // and that over 0x01. A wired headset (1) with Bluetooth 0x10 gives 0x11, which shows icon 8.
    headset |= bluetooth & 0x14;
    g.StatusIcons[1] = (bluetooth & 1) ? 4 : 0;
    g.StatusIcons[2] = (ReadStateDword(HARDWARE_STATE, u"Wifi") & 2) ? 5 : 0;
    g.StatusIcons[3] = (headset & 0x04) ? 9 : (headset & 0x10) ? 8 : (headset & 0x01) ? 6 : 0;
    if (ReadStateDword(u"System\\State\\Connections", u"Count")) g.StatusIcons[4] = 7;
    g.DataClass = (BYTE)FindHighestBit(ReadStateDword(PHONE_STATE, u"Cellular System Connected"));
}

void UpdateOperatorText() {
    BrowserGlobals& g = g_browser;
    // Starts from the position for no known operator; only a name read from the registry moves it.
    g.OperatorX = s(1);
    StringCchCopyW(g.OperatorText, MAX_PATH, u" ");
    g.PathScratch[0] = 0;
    DWORD status = ReadStateDword(PHONE_STATE, u"Status");
    if (status & STATUS_RADIO_OFF) {
        WCHAR path[MAX_PATH];
        if (BrowserGfxPath(u"stflight.png", path) && Exists(path)) {
            if (LoadImageFile(g.images.OperatorImage, g.display, path, FitNone, 0, 0, FALSE))
                return;
        } else {
            StringCchCopyW(g.OperatorText, MAX_PATH, g.texts.FlightMode);
        }
    } else {
        // The radio's text may come without a terminator or longer than a path: it is
        // read whole and cut to what the buffer holds.
        WCHAR name[1024];
        if (FAILED(RegistryGetString(HKEY_LOCAL_MACHINE, PHONE_STATE, u"Current Operator Name",
                                     name, 1024))) {
            StringCchCopyW(g.OperatorText, MAX_PATH, g.texts.NoService);
        } else {
            StringCchCopyW(g.PathScratch, MAX_PATH, name);
            g.OperatorX = s(22);
            StringCchCopyW(g.OperatorText, MAX_PATH, g.PathScratch);
            TrimWhiteSpace(g.OperatorText);
            int logo = LoadOperatorLogo(g.OperatorText);
            if (logo == 1) return;
            // Only a missing logo shortens the name, to 9 when a connection icon or data class
            // shares the space and to 12 otherwise. A logo that exists but fails to load leaves
            // the name at full length.
            if (logo == 0) ShortenName(g.OperatorText, (g.StatusIcons[4] || g.DataClass) ? 9 : 12);
        }
    }
    // Reached when no picture was loaded, so the text takes the picture's place in the same image.
    RenderStatusText(g.images.OperatorImage, g.OperatorText);
}

void UpdateClockText() {
    BrowserGlobals& g = g_browser;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    WCHAR text[20] = {};
    if (g.TimeFormat[0])
        GetTimeFormatW(LOCALE_SYSTEM_DEFAULT, 0, &now, g.TimeFormat, text, 20);
    else
        GetTimeFormatW(LOCALE_SYSTEM_DEFAULT, TIME_NOSECONDS | TIME_NOTIMEMARKER, &now, nullptr,
                       text, 20);
    text[19] = 0;
    // The first test alone would accept a new text that is just the start of the old one, so the
    // lengths are compared too. An unchanged clock is not rendered again.
    if (g.ClockText[0] && _wcsnicmp(text, g.ClockText, wcslen(text)) == 0 &&
        wcslen(text) == wcslen(g.ClockText))
        return;
    StringCchCopyW(g.ClockText, 20, text);
    RenderStatusText(g.images.ClockImage, g.ClockText);
}

void DrawBrowserStatusBar() {
    BrowserGlobals& g = g_browser;
    // A hidden bar is still drawn until its counter has run down to 0.
    if (!g.StatusBarShown && g.StatusBarCounter == 0) return;
    LONG W = g.ScreenWidth, SH = g.StatusBarHeight;
    SelectBrush(g.display, &g.BarBrush);
    FillDisplayRect(g.display, 0, 0, W, SH, 32);
    DrawHorizontalLine(g.display, 0, SH, W, SH, RgbToPixel(g.display, 170, 170, 170), 32);
    DrawStripIcon(0, g.layout.BatteryX);
    DrawOperator();
    SIZE clock = GetImageSize(g.images.ClockImage);
    DrawImageRect(g.images.ClockImage, g.display, g.layout.ClockCenterX - clock.cx / 2,
                  (SH - clock.cy) / 2, clock.cx, clock.cy, 0, 0, BlitColorKey, 32);
    DrawBattery();
    LONG xs[4];
    StatusIconPositions(xs);
    for (int slot = 0; slot < 4; slot++)
        if (xs[slot] != NO_ICON) DrawStripIcon(g.StatusIcons[slot], xs[slot]);
    // The counter moves by 5 per draw between 0 and 15, so showing and hiding each take three
    // draws: 15, 10, 5, 0.
    if (g.StatusBarShown)
        g.StatusBarCounter = (BYTE)(g.StatusBarCounter + 5 > 15 ? 15 : g.StatusBarCounter + 5);
    else
        g.StatusBarCounter = (BYTE)(g.StatusBarCounter < 5 ? 0 : g.StatusBarCounter - 5);
}

bool HandleBrowserStatusMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
    BrowserGlobals& g = g_browser;
    switch (msg) {
    case WM_UpdateBattery:
        SetBattery((BYTE)(wparam & 0xFF), (BYTE)(lparam & 0xFF));
        return true;
    case WM_CHANGE_SN_PHONESIGNALSTRENGTH:
        // Adding 5 before the division moves the steps down: 15 already gives one bar, 14 gives
        // none and 100 gives 105 / 20 = 5.
        g.SignalBars = (BYTE)(((wparam + 5) & 0xFF) / 20);
        return true;
    case WM_CHANGE_SN_PHONEOPERATORNAME:
        UpdateOperatorText();
        return true;
    case WM_CHANGE_SN_PHONERINGER:
        ReadRingerIcon();
        return true;
    case WM_CHANGE_SN_BLUETOOTH:
        g.StatusIcons[1] = (wparam & 1) ? 4 : 0;
        return true;
    case WM_CHANGE_SN_WIFI:
        g.StatusIcons[2] = (wparam & 2) ? 5 : 0;
        return true;
    case WM_CHANGE_BT_HEADPHONE:
        // Three broadcasts write this slot, so the latest one decides the icon; the ranking in
        // ReadHardwareIcons applies only when the registry is read.
        g.StatusIcons[3] = wparam ? 8 : 0;
        return true;
    case WM_CHANGE_CONNECTIONSCOUNT:
        g.StatusIcons[4] = wparam ? 7 : 0;
        // The connection icon changes how much of the operator's name fits, so the text is made
        // again after the slot is set.
        UpdateOperatorText();
        return true;
    case WM_CHANGE_BT_MSHEADPHONE:
        g.StatusIcons[3] = (wparam & 0x04) ? 9 : (wparam & 0x10) ? 8 : 0;
        return true;
    case WM_CHANGE_CELLSYSTEMCONNECTED:
        g.DataClass = (BYTE)wparam;
        UpdateOperatorText();
        return true;
    case WM_CHANGE_HEADPHONE:
        g.StatusIcons[3] = wparam ? 6 : 0;
        return true;
    }
    // False lets the window procedure go on to its own messages.
    return false;
}
