// The status bar's state read from the system at start-up and kept by the service's
// messages: sound profile, radios, headset, data connection, forwarding, operator, signal
// and battery.
#include "common/draw.h"
#include "common/helpers.h"
#include "common/image_load.h"
#include "common/log.h"
#include "common/sound_profile.h"
#include "common/text_render.h"
#include "font/font.h"
#include "gdi/gdi.h"
#include "lock_content.h"
#include "lock_globals.h"
#include "lock_timers.h"
#include "registry/registry.h"
#include "registry/state.h"
#include "text/wprintf.h"
#include "text/wstring.h"
#include "theme_file.h"
#include "window/window.h"

#include <vector>

// Turns the phone's registry values into the cell numbers, levels and ready-made images that
// status_bar.cpp draws, so that drawing a frame needs no registry access or text rendering. The
// results are kept in g.content and g.status. UpdateStatusIcons should run before
// UpdateOperatorName, because the data connection it finds decides how many characters of the name
// fit. Signal and battery can also be set from values handed in by the caller, without reading the
// registry.
static constexpr LPCWSTR kPhoneKey = u"System\\State\\Phone";

// A failed read cannot be told from a stored 0, so a caller has to be content with 0 meaning off
// or none.
static DWORD ReadDword(LPCWSTR key, LPCWSTR name) {
    DWORD value = 0; // a missing value counts as 0
    if (FAILED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, key, name, &value))) return 0;
    return value;
}

// Adding 5 before dividing moves the steps down: 14 gives 19 / 20 = 0, 15 gives 1 and 95 gives 5,
// which lights all five bars. The mask wraps 251 to 255 round to 0 to 4, so those count as no
// signal.
void SetSignalLevel(LockGlobals& g, BYTE raw) {
    g.content.SignalLevel = (BYTE)(((raw + 5) & 255) / 20);
}

void ReadSignalStrength(LockGlobals& g) {
    SetSignalLevel(g, (BYTE)ReadDword(kPhoneKey, u"Signal Strength Raw"));
}

// Strip cell of the headset flags: stereo, hands-free or wired.
static BYTE HeadsetCell(DWORD flags) {
    // One cell has to stand for all flags, so the order is a ranking: 0x15 has all three bits set
    // and gives 9, 0x11 gives 8, and the wired cell is left for 0x01 alone.
    if (flags & 0x04) return 9;
    if (flags & 0x10) return 8;
    if (flags & 0x01) return 6;
    return 0;
}

// Slots 0 to 3 are drawn from the battery leftwards in this order; slot 4 is the data connection,
// which is drawn beside the operator instead. A slot holds a cell number of the strip, or 0 for no
// icon.
void UpdateStatusIcons(LockGlobals& g) {
    LockContent& c = g.content;
    UpdateSoundProfile(&c.StatusIcons[0]);
    const LPCWSTR hardware = u"System\\State\\Hardware";
    const DWORD bluetooth = ReadDword(hardware, u"Bluetooth");
    c.StatusIcons[1] = (bluetooth & 1) ? 4 : 0;
    c.StatusIcons[2] = (ReadDword(hardware, u"Wifi") & 2) ? 5 : 0;
    // The Bluetooth value shares the headset bits 0x04 and 0x10, but its bit 0 is the one tested
    // above for the Bluetooth icon. The mask keeps that bit out, or it would show as a wired
    // headset.
    c.StatusIcons[3] = HeadsetCell(ReadDword(hardware, u"Headset") | (bluetooth & 0x14));
    c.StatusIcons[4] = ReadDword(u"System\\State\\Connections", u"Count") ? 7 : 0;
    // DrawStatusBarIcons takes 0 as no level to show and level n as frame n - 1 of the connection
    // icons.
    c.DataConnectionLevel =
        (BYTE)FindHighestBit(ReadDword(kPhoneKey, u"Cellular System Connected"));
    if (ReadDword(u"Drivers\\BuiltIn\\RIL", u"CFU_State"))
        LoadGfxFile(g, c.DivertedImage, u"", u"diverted.png");
}

// The operator's name, cut to OPERATOR_TEXT_CHARS - 1 characters when longer; false when
// there is none.
static bool ReadOperatorName(WCHAR* name) {
    HKEY key = 0;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPhoneKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0, size = 0;
    bool ok = RegQueryValueExW(key, u"Current Operator Name", nullptr, &type, nullptr, &size) ==
                  ERROR_SUCCESS &&
              (type == REG_SZ || type == REG_EXPAND_SZ);
    // The extra zeroed element ends the text even when the stored value has no terminator: 10
    // bytes give 6 elements, and the last stays 0. The second query gets the size of the first, so
    // a value that has grown in between fails instead of overrunning the buffer.
    std::vector<WCHAR> text(size / sizeof(WCHAR) + 1, 0);
    if (ok)
        ok = RegQueryValueExW(key, u"Current Operator Name", nullptr, &type, (BYTE*)text.data(),
                              &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    if (!ok) return false;
    swprintf(name, OPERATOR_TEXT_CHARS, u"%s", text.data());
    return true;
}

// A network's name becomes part of a path: one that could leave the operator folder gets
// no logo.
static bool LoadOperatorLogo(LockGlobals& g, const WCHAR* name) {
    // An empty name would ask for a file called only ".png".
    if (!name[0] || wcsstr(name, u"..")) return false;
    for (const WCHAR* p = name; *p; p++)
        if (*p == u'\\' || *p == u'/' || *p == u':') return false;
    WCHAR file[MAX_PATH];
    if (swprintf(file, MAX_PATH, u"operator\\%s.png", name) < 0) return false;
    WCHAR path[MAX_PATH];
    if (!GfxFilePath(g, path, u"", file) || !FileExists(path)) return false;
    return LoadImageFile(g.status.OperatorImage, g.display, path, FitNone, 0, 0, FALSE) != 0;
}

// Without a logo a long name keeps its first c - 2 characters and three dots.
static void ShortenOperatorName(WCHAR* text, size_t c) {
    // With c = 9 a name of 12 characters keeps 7 and gets three dots, 10 in all. The 4 counts the
    // dots and the terminator, which lands at index c + 1; the text was longer than c, so that is
    // never past its old end.
    if (wcslen(text) > c) swprintf(text + c - 2, 4, u"...");
}

void UpdateOperatorName(LockGlobals& g) {
    LockStatusState& st = g.status;
    const LangTexts& t = g.gfx.texts;
    const LockContent& c = g.content;
    // This position doubles as a sign to DrawStatusBarIcons that there is no operator name; it
    // stays so in flight mode and without service.
    st.OperatorX = ScaleForDpi(1);
    swprintf(st.OperatorText, OPERATOR_TEXT_CHARS, u" ");
    ResetImage(st.OperatorImage, FALSE);
    bool picture = false;
    if (ReadDword(kPhoneKey, u"Status") & 0x10) { // flight mode
        picture = LoadGfxFile(g, st.OperatorImage, u"", u"flight.png") != 0;
        if (!picture) swprintf(st.OperatorText, OPERATOR_TEXT_CHARS, u"%s", t.FlightMode);
        st.HasService = 0;
    } else {
        st.HasService = 1;
        WCHAR name[OPERATOR_TEXT_CHARS];
        if (!ReadOperatorName(name)) {
            swprintf(st.OperatorText, OPERATOR_TEXT_CHARS, u"%s", t.NoService);
        } else {
            // Leaves room for the signal bars, the last of which ends at 1 + 4 * 4 + 3 = 20 design
            // pixels.
            st.OperatorX = ScaleForDpi(22);
            TrimWhiteSpace(name);
            wcscpy(st.OperatorText, name);
            // The logo is looked up by the whole trimmed name, so this has to come before the
            // shortening.
            picture = LoadOperatorLogo(g, name);
            if (!picture)
                ShortenOperatorName(st.OperatorText,
                                    c.StatusIcons[4] || c.DataConnectionLevel ? 9 : 12);
        }
    }
    // With a picture, OperatorImage already holds what is to be shown, and rendering the text
    // would replace it.
    if (!picture) {
        const LockSettings& s = g.settings;
        RenderText(st.OperatorImage, g.display, g.sizes.StatusFontSize, 400, s.TextColour,
                   st.OperatorText, DT_SINGLELINE, 0, 0, 0, s.TextBackground, s.ShadowFlag,
                   s.ShadowOffset);
    }
}

// Both tests are needed: ScreenState says which screen veyra is on, not whether another window
// covers it.
static bool VeyraInFront(const LockGlobals& g) {
    const BYTE screen = g.modes.ScreenState;
    return (screen == ScreenLock || screen == ScreenPasswordPad ||
            screen == ScreenEmergencyDialer) &&
           GetForegroundWindow() == g.LockWindow;
}

static bool PerTenBatteryImages(const LockGlobals& g) {
    return GfxFileExists(g, u"", u"battery0.png");
}

void UpdateBattery(LockGlobals& g, BYTE percent, BYTE on_ac) {
    LockContent& c = g.content;
    LockStatusState& st = g.status;
    const LockSettings& s = g.settings;
    WriteLog(u"UpdateBattery %d(%d)", percent, on_ac);
    // The display-off countdown of the new power source.
    if (on_ac != c.OnAcPower && VeyraInFront(g)) SetOffLCD(g, s.OffLCD, s.ACOffLCD);
    // Stored only now, because the test above compares the new power source with the old one.
    c.BatteryPercent = percent;
    c.OnAcPower = on_ac;
    BYTE r = 230, gr = 230, b = 230;
    // External power is tested after the low level and overrides it: 15 percent is red on battery
    // but green while charging.
    if (percent <= 20) gr = b = 0;
    if (on_ac) r = 0, gr = 230, b = 20;
    if (on_ac) {
        c.ChargePulse = AlphaOpaque;
        if (percent == 100) c.OnAcPower = 2;
        // The first message on external power loads the pictures and starts the charge animation;
        // later ones leave the animation alone. They reload only when the theme has battery0.png.
        if (c.ChargingBatteryLoaded && s.ShowBattery) {
            if (PerTenBatteryImages(g)) LoadBatteryImages(g);
        } else if (s.ShowBattery) {
            LoadBatteryImages(g);
            c.ChargingBatteryLoaded = 1;
            c.ChargeFade = 0;
            st.BatteryFillWidth = percent >= 100 ? g.gfx.BatteryBodyImage.width : 0;
        }
    } else {
        c.ChargePulse = 29;
        // Clearing the flag makes the next connection to power load the pictures and start the
        // animation again.
        if (s.ShowBattery == 1) c.ChargingBatteryLoaded = 0;
        if (s.ShowBattery == 2 && PerTenBatteryImages(g)) LoadBatteryImages(g);
    }
    if (s.DigitalBattery) {
        WCHAR text[8];
        // Eight characters are enough for any BYTE: the longest text, "255%", takes five with its
        // terminator.
        swprintf(text, 8, u"%d%%", percent);
        RenderText(st.BatteryTextImage, g.display, ScaleForDpi(percent == 100 ? 11 : 12), 400,
                   RGB(r, gr, b), text, DT_SINGLELINE, 0, 0, 0, s.TextBackground, s.ShadowFlag,
                   s.ShadowOffset);
    } else {
        InitBrush(st.BatteryBrush, RgbToPixel(g.display, r, gr, b));
    }
}
