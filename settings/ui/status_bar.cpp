// The status bar's state, kept current by the service's broadcasts, and its drawing.
#include "status_bar.h"

#include "settings_globals.h"
#include "settings_ids.h"
#include "settings_paths.h"

#include "small_routines.h"

#include "common/draw.h"
#include "common/helpers.h"
#include "common/image_load.h"
#include "common/log.h"
#include "common/scale.h"
#include "common/sound_profile.h"
#include "common/text_render.h"
#include "font/font.h"
#include "registry/state.h"
#include "text/wprintf.h"
#include "text/wstring.h"
#include "window/message.h"

namespace {

// Gathers phone, network, headset and battery state into g_settings.ui and draws the status bar
// from it. UpdateSettingsStatusIcons and UpdateSettingsOperator read the registry, while
// HandleStatusMessage applies single changes and asks for a redraw. Icon slots 0 to 3 line up
// leftward from the battery; slot 4 shares the place after the operator with the data class. Both
// of those also decide how long the operator name may be, so they have to be set before the
// operator is updated. The registry watches and timers of the settings window are started and
// stopped here too.
constexpr LPCWSTR PHONE_STATE = u"System\\State\\Phone";
constexpr DWORD STATUS_RADIO_OFF = 0x10;

DWORD ReadStateDword(LPCWSTR key, LPCWSTR name) {
    DWORD value = 0;
    // The call's result is dropped, so callers cannot tell a failed read from a value that was
    // read.
    RegistryGetDWORD(HKEY_LOCAL_MACHINE, key, name, &value);
    return value;
}

// A name from the network names a file only when it cannot leave gfx\operator.
bool IsPlainLogoName(LPCWSTR name) {
    if (!name[0]) return false;
    for (const WCHAR* c = name; *c; c++) {
        if (*c < 0x20 || *c == u'\\' || *c == u'/' || *c == u':') return false;
        if (c[0] == u'.' && c[1] == u'.') return false;
    }
    return true;
}

bool LoadOperatorLogo(Image& image, LPCWSTR name) {
    WCHAR relative[MAX_PATH], path[MAX_PATH];
    if (!IsPlainLogoName(name)) return false;
    int n = _snwprintf(relative, MAX_PATH, u"gfx\\operator\\%s.png", name);
    // _snwprintf returns a negative number when the name is too long for the buffer; the logo is
    // then given up and the caller shows text.
    if (n < 0 || !ProgramPath(relative, path)) return false;
    WriteLog(u"Operator Logo: %s", path);
    if (!CheckFileExists(path)) return false;
    return LoadImageFile(image, g_settings.display, path, FitNone, 0, 0, FALSE) != 0;
}

// Longer than limit characters: its first limit - 2 and "...".
void SetIcon(int slot, bool on, BYTE code) {
    // Code 0 marks an empty slot, which the drawing skips.
    g_settings.ui.StatusIcons[slot] = on ? code : 0;
}

LONG s(LONG n) {
    return ScaleForDpi(n);
}

void DrawStripIcon(BYTE code, LONG x) {
    SettingsGlobals& g = g_settings;
    DrawStripIcon(g.display, g.images.StatusIconStrip, code, x, 28);
}

void DrawSignalBars() {
    SettingsGlobals& g = g_settings;
    SelectBrush(g.display, &g.brushes.SelectionBrush);
    FillSignalBars(g.display, g.ui.SignalBars, 28);
}

void DrawOperator() {
    SettingsGlobals& g = g_settings;
    PageUiState& ui = g.ui;
    const Image& op = g.images.OperatorImage;
    SIZE size = GetImageSize(op);
    DrawImageRect(op, g.display, ui.OperatorX, (ui.StatusBarHeight - size.cy) / 2, size.cx, size.cy,
                  0, 0, BlitColorKey, 32);
    LONG after = ui.OperatorX + size.cx + ui.ScaledPixel;
    // OperatorX doubles as a flag: UpdateSettingsOperator leaves it at ScaledPixel for flight mode
    // and no service, and moves it right when a name was read.
    if (ui.OperatorX == ui.ScaledPixel) { // no operator known: no bars, no data class
        if (ui.StatusIcons[4]) DrawStripIcon(ui.StatusIcons[4], after);
        return;
    }
    // A known data class takes precedence over the connection icon, as both use the same place.
    // Classes count from 1: class 3 with icons 14 wide is cut from source column 28.
    if (ui.DataClass) {
        const Image& icons = g.images.DataClassIcons;
        DrawImageRect(icons, g.display, after, ui.ScaledPixel, ui.DataClassIconWidth,
                      GetImageSize(icons).cy, ui.DataClassIconWidth * (ui.DataClass - 1), 0,
                      BlitSrcCopy, 28);
    } else if (ui.StatusIcons[4]) {
        DrawStripIcon(ui.StatusIcons[4], after);
    }
    DrawSignalBars();
}

void DrawBattery() {
    SettingsGlobals& g = g_settings;
    PageUiState& ui = g.ui;
    // A level above 100 draws neither a fill nor the charge mark.
    if (ui.BatteryLevel > 100) return;
    LONG unit = s(8);
    // The full bar is two units wide. With a unit of 8, level 100 gives 102 * 8 / 50 = 16, level
    // 50 gives 8, and levels below 5 give 0 and draw nothing.
    LONG fill = (ui.BatteryLevel + 2) * unit / 50;
    if (fill > 0) {
        // Levels of 20 and below take their fill from one unit further down the strip.
        LONG row = ui.BatteryLevel > 20 ? 0 : unit;
        DrawImageRect(g.images.StatusIconStrip, g.display, ui.BatteryLevelX, s(4), fill, unit,
                      s(132), row, BlitSrcCopy, 32);
    }
    if (ui.OnExternalPower) {
        const Image& mark = g.images.ChargeMark;
        // The mark's picture has two halves: the left one shows while the level is below 100, the
        // right one at 100.
        DrawImageRect(mark, g.display, ui.BatteryLevelX + s(2), s(4), ui.ChargeMarkHalfWidth,
                      GetImageSize(mark).cy, ui.BatteryLevel == 100 ? ui.ChargeMarkHalfWidth : 0, 0,
                      BlitSrcCopy, 32);
    }
}

} // namespace

void SetRedrawFlag() {
    g_settings.ui.RedrawPending = 1;
}

void SetBatteryState(BYTE level, BYTE power) {
    g_settings.ui.BatteryLevel = level;
    g_settings.ui.OnExternalPower = power;
}

DWORD QuerySignalStrength() {
    return ReadStateDword(PHONE_STATE, u"Signal Strength Raw");
}

void UpdateSignal(BYTE raw) {
    // Adding 5 moves each threshold down, so raw 75 already gives 80 / 20 = 4 bars. The mask wraps
    // raw values from 251 on to 0 bars: 255 becomes 4, and 4 / 20 is 0.
    int bars = ((raw + 5) & 0xFF) / 20;
    if (bars > 5) bars = 5; // raw values past 100 would give up to 12
    g_settings.ui.SignalBars = (BYTE)bars;
    if (DebugLog()) WriteLog(u"Phone Signal: %d(%d)", bars, (int)raw);
}

// Picks flight mode, no service or the operator's name, in that order, and leaves either a picture
// or rendered text in OperatorImage. It has to run again when slot 4 or DataClass changes, because
// both affect the length of the name.
void UpdateSettingsOperator() {
    SettingsGlobals& g = g_settings;
    PageUiState& ui = g.ui;
    ui.OperatorX = ui.ScaledPixel;
    StringCchCopyW(ui.OperatorText, MAX_PATH, u" ");
    ui.ScratchPath[0] = 0;
    ResetImage(g.images.OperatorImage, FALSE);
    bool loaded = false;
    DWORD status = ReadStateDword(PHONE_STATE, u"Status");
    if (status & STATUS_RADIO_OFF) {
        WCHAR path[MAX_PATH];
        if (GfxPath(u"stflight.png", path) && CheckFileExists(path))
            loaded = LoadImageFile(g.images.OperatorImage, g.display, path, FitNone, 0, 0, FALSE);
        else
            StringCchCopyW(ui.OperatorText, MAX_PATH, g.texts.FlightModeText);
    } else if (FAILED(RegistryGetString(HKEY_LOCAL_MACHINE, PHONE_STATE, u"Current Operator Name",
                                        ui.ScratchPath, MAX_PATH))) {
        // Also a name longer than the buffer.
        ui.ScratchPath[0] = 0;
        StringCchCopyW(ui.OperatorText, MAX_PATH, g.texts.NoServiceText);
    } else {
        ui.OperatorX = ScaleForDpi(22);
        StringCchCopyW(ui.OperatorText, MAX_PATH, ui.ScratchPath);
        TrimWhiteSpace(ui.OperatorText);
        // The logo is looked up by the trimmed full name, so this must come before the name is
        // shortened.
        loaded = LoadOperatorLogo(g.images.OperatorImage, ui.OperatorText);
        // The limit drops from 12 to 9 when an icon has to fit after the name.
        if (!loaded) ShortenName(ui.OperatorText, (ui.StatusIcons[4] || ui.DataClass) ? 9 : 12);
    }
    if (!loaded) {
        // Clears whatever a failed load may have left before the text takes the picture's place.
        ResetImage(g.images.OperatorImage, FALSE);
        RenderText(g.images.OperatorImage, g.display, ScaleForDpi(13), 400, 0x050505,
                   ui.OperatorText, DT_SINGLELINE, 0, 0, 0, 0xC8C8C8, FALSE, 0);
    }
}

// Reads the starting state that later messages keep current. It fills slot 4 and DataClass, so it
// belongs before UpdateSettingsOperator.
void UpdateSettingsStatusIcons() {
    PageUiState& ui = g_settings.ui;
    UpdateSoundProfile(&ui.StatusIcons[0]);
    constexpr LPCWSTR HARDWARE = u"System\\State\\Hardware";
    DWORD flags = ReadStateDword(HARDWARE, u"Headset");
    DWORD bluetooth = ReadStateDword(HARDWARE, u"Bluetooth");
    SetIcon(1, bluetooth & 1, 4);
    // Adds the Bluetooth headset bits to the wired one so that a single slot serves both.
    flags |= bluetooth & 0x14;
    SetIcon(2, ReadStateDword(HARDWARE, u"Wifi") & 2, 5);
    BYTE headset = 0;
    // The first match wins: Headset 0x01 with Bluetooth 0x11 gives flags 0x11, hence code 8 and
    // not the wired 6.
    if (flags & 0x04)
        headset = 9;
    else if (flags & 0x10)
        headset = 8;
    else if (flags & 0x01)
        headset = 6;
    ui.StatusIcons[3] = headset;
    SetIcon(4, ReadStateDword(u"System\\State\\Connections", u"Count") != 0, 7);
    // A mask of systems is reduced to its highest bit; the drawing takes 0 as no class.
    ui.DataClass = (BYTE)FindHighestBit(ReadStateDword(PHONE_STATE, u"Cellular System Connected"));
}

// Needs ScreenWidth, and must run before the bar is drawn, which reads these positions.
void ComputeStatusBarLayout() {
    PageUiState& ui = g_settings.ui;
    ui.HalfScreenWidth = ui.ScreenWidth >> 1;
    ui.BatteryIconX = ui.ScreenWidth - ScaleForDpi(21);
    ui.BatteryLevelX = ui.ScreenWidth - ScaleForDpi(19);
}

void DrawSettingsStatusBar() {
    SettingsGlobals& g = g_settings;
    PageUiState& ui = g.ui;
    SelectBrush(g.display, &g.brushes.DisabledBrush);
    FillDisplayRect(g.display, 0, 0, ui.ScreenWidth, ui.StatusBarHeight, 32);
    DrawHorizontalLine(g.display, 0, ui.StatusBarHeight, ui.ScreenWidth, ui.StatusBarHeight,
                       g.brushes.StatusLineColour, 32);
    DrawStripIcon(0, ui.BatteryIconX);
    DrawOperator();
    SIZE clock = GetImageSize(g.images.ClockImage);
    DrawImageRect(g.images.ClockImage, g.display, ui.HalfScreenWidth - clock.cx / 2,
                  (ui.StatusBarHeight - clock.cy) / 2, clock.cx, clock.cy, 0, 0, BlitColorKey, 32);
    DrawBattery();
    // Each icon moves x left by its own width, so empty slots leave no gap. With s(n) equal to n,
    // ScaledPixel 1 and x at 220, widths 12 and 10 put icons at 207 and 196.
    LONG x = ui.BatteryIconX + ui.ScaledPixel;
    for (int slot = 0; slot < 4; slot++) {
        BYTE code = ui.StatusIcons[slot];
        // The upper bound protects the lookup in StatusIconTable.
        if (!code || code >= STATUS_ICON_CODES) continue;
        x -= s(StatusIconTable[code].width + ui.ScaledPixel);
        DrawStripIcon(code, x);
    }
}

// Returns true for a status message, after storing its value and asking for a redraw; false leaves
// the message to the caller.
bool HandleStatusMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
    PageUiState& ui = g_settings.ui;
    switch (msg) {
    case WM_UpdateBattery:
        SetBatteryState((BYTE)(wparam & 0xFF), (BYTE)(lparam & 0xFF));
        break;
    case WM_CHANGE_SN_PHONESIGNALSTRENGTH:
        UpdateSignal((BYTE)(wparam & 0xFF));
        break;
    case WM_CHANGE_SN_PHONEOPERATORNAME:
        UpdateSettingsOperator();
        break;
    case WM_CHANGE_SN_PHONERINGER:
        UpdateSoundProfile(&ui.StatusIcons[0]);
        break;
    case WM_CHANGE_SN_BLUETOOTH:
        SetIcon(1, wparam & 1, 4);
        break;
    case WM_CHANGE_SN_WIFI:
        SetIcon(2, wparam & 2, 5);
        break;
    case WM_CHANGE_BT_HEADPHONE:
        SetIcon(3, wparam != 0, 8);
        break;
    case WM_CHANGE_BT_MSHEADPHONE:
        // Bit 0x10 sets or clears the slot first, then bit 0x04 overrides it with 9, the same
        // precedence as in UpdateSettingsStatusIcons.
        SetIcon(3, wparam & 0x10, 8);
        if (wparam & 0x04) ui.StatusIcons[3] = 9;
        break;
    case WM_CHANGE_HEADPHONE:
        SetIcon(3, wparam != 0, 6);
        break;
    case WM_CHANGE_CONNECTIONSCOUNT:
        SetIcon(4, wparam != 0, 7);
        // The connection icon changes the room for the name, so the operator is rendered again.
        UpdateSettingsOperator();
        break;
    case WM_CHANGE_CELLSYSTEMCONNECTED:
        // Stored without FindHighestBit, so the message has to carry the class number and not the
        // registry's mask.
        ui.DataClass = (BYTE)(wparam & 0xFF);
        UpdateSettingsOperator();
        break;
    default:
        return false;
    }
    SetRedrawFlag();
    return true;
}

void StartRegistryNotifications() {
    // Ends earlier watches first, so a repeated start does not overwrite open handles, and all
    // handles are 0 before the loop.
    StopRegistryNotifications();
    struct Watch {
        LPCWSTR name;
        UINT msg;
    };
    static const Watch kWatches[WATCH_COUNT] = {
        {u"Wallpaper", WM_WatchWallpaper},       {u"WallpaperL", WM_WatchWallpaperL},
        {u"LockSound", WM_WatchLockSound},       {u"UnlockSound", WM_WatchUnlockSound},
        {u"UnlockRunEXE", WM_WatchUnlockRunEXE},
    };
    HREGNOTIFY* handles = g_settings.ui.RegistryWatchHandles;
    for (int i = 0; i < WATCH_COUNT; i++) {
        // A failed registration leaves this and the later values unwatched.
        if (FAILED(RegistryNotifyWindow(HKEY_CURRENT_USER, SETTINGS_KEY, kWatches[i].name,
                                        g_store.SettingsWindow, kWatches[i].msg, 0, nullptr,
                                        &handles[i]))) {
            // Keeps the slot recognisable as empty, so StopRegistryNotifications will not try to
            // close it.
            handles[i] = 0;
            return;
        }
    }
}

void StopRegistryNotifications() {
    for (HREGNOTIFY& handle : g_settings.ui.RegistryWatchHandles) {
        if (handle) RegistryCloseNotification(handle);
        // Zeroing the handle makes a second stop harmless.
        handle = 0;
    }
}

void StartTickTimer() {
    // Setting a timer again with the same window and id replaces it, so repeated calls do not add
    // timers. Without a callback the ticks arrive as WM_TIMER, about every 60 ms.
    SetTimer(g_store.SettingsWindow, SettingsTimerTick, 60, nullptr);
}

void SetAllTimer() {
    StartTickTimer();
    // The clock needs no more than one tick a second and has its own id, so StartTickTimer leaves
    // it alone.
    SetTimer(g_store.SettingsWindow, SettingsTimerClock, 1000, nullptr);
    if (DebugLog()) WriteLog(u"SetAllTimer");
}

void KillAllTimer() {
    KillTimer(g_store.SettingsWindow, SettingsTimerTick);
    KillTimer(g_store.SettingsWindow, SettingsTimerClock);
    if (DebugLog()) WriteLog(u"KillAllTimer");
}
