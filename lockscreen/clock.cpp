// The large clock from the theme's images: digit images, digits on a background, or an
// analog face whose hands are drawn for the first quarter of the dial and turned.
#include "common/image_transform.h"
#include "common/log.h"
#include "common/scale.h"
#include "lock_content.h"
#include "lock_globals.h"
#include "lock_screen_draw.h"
#include "lock_timers.h"
#include "text/wprintf.h"
#include "text/wstring.h"
#include "theme_file.h"
#include "time/format.h"
#include "time/time.h"

#include <algorithm>

// Chooses one of three clock styles from the theme's images and keeps those images in step with
// the time. LoadClock sets ClockKind (0 analog, 1 digits, 2 digits on a background) and, for kinds
// 0 and 2, replaces the time format. UpdateClock then formats the time with it and rebuilds only
// when the text differs from the last one. The values last shown are kept in g.clock, so that
// single digits or hands can be reloaded. LoadClock does not reset them: LastTimeText must be
// emptied, and the hour, minute and hand index set to CLOCK_NONE, before a new style is loaded
// completely.
static constexpr LCID kEnglishUs = 1033;

bool HasClockImages(const LockGlobals& g, LPCWSTR prefix) {
    return GfxFileExists(g, prefix, u"0.png") || GfxFileExists(g, prefix, u"cc.png");
}

bool IsClock24Hour(const LockGlobals& g) {
    // The search is case-sensitive: "HH':'mm" is a 24-hour format, "hh':'mm" a 12-hour one.
    return wcschr(g.settings.TimeFormat, u'H') != nullptr;
}

// Turns a character into the letter of its image file. A colon cannot stand in a Windows file
// name, so it becomes C, and anything unlisted, such as a space, becomes S: "12:30 PM" is loaded
// as 1 2 C 3 0 S P M. B and D come from RebuildDigitClock, not from the formatted time.
WCHAR MapClockChar(WCHAR ch) {
    if (ch >= u'0' && ch <= u'9') return ch;
    switch (ch) {
    case u'A':
    case u'B':
    case u'D':
    case u'M':
    case u'P':
    case u'a':
    case u'b':
    case u'd':
    case u'm':
    case u'p':
        return ch;
    case u':':
        return u'C';
    default:
        return u'S';
    }
}

void LoadClock(LockGlobals& g) {
    LockGraphics& x = g.gfx;
    LockSettings& s = g.settings;
    const LPCWSTR style = s.ClockPath;
    WriteLog(u"Load clock");
    if (LoadGfxFile(g, x.ClockImages[0], style, u"0.png")) {
        g.clock.LeadingBlank = GfxFileExists(g, style, u"b.png");
        if (LoadGfxFile(g, x.ClockBackgroundImage, style, u"bg.png")) {
            x.ClockKind = 2;
            x.ClockHeight = x.ClockBackgroundImage.height;
            g.layout.ClockBackgroundX = (g.ScreenWidth - x.ClockBackgroundImage.width) / 2;
            // Read before the next line overwrites the same TimeFormat. Both replacements keep the
            // case of the H, so another load gives the same answer.
            const bool h24 = IsClock24Hour(g);
            // The hour has two digits here, so the colon is at index 2, where RebuildDigitClock
            // puts the D.
            swprintf(s.TimeFormat, TIME_FORMAT_CHARS, h24 ? u"HH':'mm" : u"hh':'mm");
            x.AmPmShown = h24 ? 0 : 1;
        } else {
            x.ClockKind = 1;
            x.ClockHeight = x.ClockImages[0].height;
        }
    } else {
        x.ClockKind = 0;
        LoadGfxFile(g, x.ClockImages[0], style, u"cc.png");
        x.ClockHeight = x.ClockImages[0].height;
        g.layout.ClockX = (g.ScreenWidth - x.ClockImages[0].width) / 2;
        // With a second hand the text changes every second and the hand moves.
        swprintf(s.TimeFormat, TIME_FORMAT_CHARS,
                 GfxFileExists(g, style, u"cs0.png") ? u"Hmmss" : u"H':'mm");
    }
    WriteLog(u"Time Format:%s", s.TimeFormat);
}

// The 0 image's path with its last '0' replaced by the letter.
static void LoadClockLetter(LockGlobals& g, Image& image, WCHAR letter) {
    WCHAR name[] = u"0.png";
    name[0] = letter;
    LoadGfxFile(g, image, g.settings.ClockPath, name);
}

static void RebuildDigitClock(LockGlobals& g, const WCHAR* text) {
    LockGraphics& x = g.gfx;
    LockClockState& c = g.clock;
    const LONG gap = ScaleForDpi(3);
    WCHAR chars[TIME_FORMAT_CHARS];
    swprintf(chars, TIME_FORMAT_CHARS, u"%s", text);
    // With a blank image, "09:41" becomes "B9:41", and "B9D41" on a background. The test for a
    // colon keeps the only hour digit of "0:15".
    if (chars[0] == u'0' && chars[1] != u':' && chars[1] && c.LeadingBlank) {
        chars[0] = u'B';
        if (x.ClockKind == 2 && chars[2]) chars[2] = u'D';
    }
    const size_t count = std::min<size_t>(wcslen(chars), CLOCK_IMAGE_COUNT);
    const size_t last = wcslen(c.LastClockChars);
    x.ClockImageCount = (BYTE)count;
    LONG total = 0;
    for (size_t i = 0; i < count; i++) {
        // Only positions that differ are loaded: going from "12:34" to "12:35" reads one file. An
        // emptied LastClockChars makes last 0, so every position is loaded.
        if (i >= last || chars[i] != c.LastClockChars[i])
            LoadClockLetter(g, x.ClockImages[i], MapClockChar(chars[i]));
        if (x.ClockImages[i].width) total += x.ClockImages[i].width + gap;
    }
    // Each image added a gap to total, including the last, and the extra gap here cancels that
    // one. Five images of 60 with a gap of 3 give 315, so on a 480 wide screen ClockX is (480 + 3
    // - 315) / 2 = 84.
    g.layout.ClockX = (g.ScreenWidth + gap - total) / 2;
    wcscpy(c.LastClockChars, chars);
}

// The hand of position n (0..59) from the image drawn for the first quarter.
static bool TurnHand(Image& dest, const Image& hand, int n) {
    if (n < 15) return CropImage(dest, hand, 0, 0, 0, 0, 0);
    static constexpr BYTE kTurn[] = {1, 2, 4};
    // Fifteen positions make a quarter of the dial. For n = 37 the caller loaded picture 7, and 37
    // / 15 - 1 = 1 picks the second entry. The index stays within the table only for n up to 59.
    return RotateImage(dest, hand, kTurn[n / 15 - 1]);
}

// Into slot only after the file loaded: a missing hand leaves the one drawn before.
static void LoadHand(LockGlobals& g, Image& slot, LONG& x, const WCHAR* kind, int n) {
    WCHAR name[16];
    swprintf(name, 16, u"%s%d.png", kind, n % 15);
    Image& scratch = g.gfx.ScratchImage;
    if (!LoadGfxFile(g, scratch, g.settings.ClockPath, name)) return;
    // Turning can change the width, so the hand is centred again, but only when the slot really
    // got a new image.
    if (TurnHand(slot, scratch, n)) x = (g.ScreenWidth - slot.width) / 2;
    ResetImage(scratch, FALSE);
}

static void RebuildAnalogClock(LockGlobals& g) {
    LockGraphics& x = g.gfx;
    LockClockState& c = g.clock;
    LockLayout& l = g.layout;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const int h = now.wHour, m = now.wMinute, s = now.wSecond;
    LoadHand(g, x.ClockImages[4], l.SecondHandX, u"cs", s);
    if (m != c.LastMinute) {
        // Recorded before the load, so a missing file is not tried again until the minute changes.
        c.LastMinute = (WORD)m;
        LoadHand(g, x.ClockImages[3], l.MinuteHandX, u"cm", m);
    }
    if (h != c.LastClockHour) {
        c.LastClockHour = (WORD)h;
        if (LoadGfxFile(g, x.ClockImages[1], g.settings.ClockPath, h < 12 ? u"ca.png" : u"cp.png"))
            l.AmPmMarkX = (g.ScreenWidth - x.ClockImages[1].width) / 2;
    }
    // The hour hand uses the same 60 positions, five per hour and one more every 12 minutes. At
    // 15:40 this is 3 * 5 + 3 = 18: picture 3, turned by one quarter. The highest value is 11 * 5
    // + 4 = 59.
    const int index = (h % 12) * 5 + m / 12;
    if (index != c.LastHourIndex) {
        c.LastHourIndex = (WORD)index;
        LoadHand(g, x.ClockImages[2], l.HourHandX, u"ch", index);
    }
}

static void RebuildClock(LockGlobals& g, const WCHAR* text) {
    LockGraphics& x = g.gfx;
    if (x.ClockKind == 0) {
        RebuildAnalogClock(g);
        return;
    }
    RebuildDigitClock(g, text);
    if (x.ClockKind == 2 && x.AmPmShown) {
        SYSTEMTIME now{};
        GetLocalTime(&now);
        // CLOCK_NONE equals no real hour, so the first pass always loads the mark. The analog face
        // keeps its hour in the same field.
        if (now.wHour != g.clock.LastClockHour) {
            g.clock.LastClockHour = now.wHour;
            LoadGfxFile(g, x.AmPmImage, g.settings.ClockPath, now.wHour < 12 ? u"a.png" : u"p.png");
        }
    }
}

static void UpdateMinute(LockGlobals& g) {
    WCHAR minute[MINUTE_TEXT_CHARS] = u"";
    GetTimeFormatW(LOCALE_SYSTEM_DEFAULT, TIME_NOSECONDS | TIME_FORCE24HOURFORMAT, nullptr, nullptr,
                   minute, MINUTE_TEXT_CHARS);
    // This text does not depend on the theme's format, so even a clock with seconds renews the
    // alarm countdown only once a minute.
    if (wcscmp(minute, g.clock.LastMinuteText) == 0) return;
    WriteLog(u"HHmm update %s", minute);
    wcscpy(g.clock.LastMinuteText, minute);
    if (g.settings.ShowAlarm) {
        FormatAlarmCountdown(g);
        LayoutTopBar(g);
    }
}

void UpdateClock(LockGlobals& g, bool no_post) {
    const BYTE screen = g.modes.ScreenState;
    // The caller screen borrows the first clock images for its texts.
    if (screen == ScreenIncomingCall || screen == ScreenOutgoingCall) return;
    LockClockState& c = g.clock;
    WCHAR text[TIME_FORMAT_CHARS] = u"";
    // The fixed English locale yields AM and PM, letters that MapClockChar passes through as image
    // names.
    GetTimeFormatW(kEnglishUs, 0, nullptr, g.settings.TimeFormat, text, TIME_FORMAT_CHARS);
    WriteLog(u"time %s (%s)", text, c.LastTimeText);
    if (wcscmp(text, c.LastTimeText) != 0) {
        // After a reload the last text is empty and every image is loaded again.
        if (!c.LastTimeText[0]) c.LastClockChars[0] = 0;
        wcscpy(c.LastTimeText, text);
        // These screens leave the large clock as it was. LastClockChars still describes the loaded
        // digits, so a later rebuild also picks up the changes skipped here.
        if (screen == ScreenPasswordPad || screen == ScreenEmergencyDialer) {
            UpdateSmallClock(g);
        } else {
            if (screen == ScreenRingerVolume || screen == ScreenPowerOff) UpdateSmallClock(g);
            RebuildClock(g, text);
            WriteLog(u"Update Time");
            RequestScreenTimer(g, 0);
        }
    }
    // Both calls stand outside the comparison because they keep their own last texts.
    UpdateMinute(g);
    UpdateDate(g, no_post);
}
