// The date line, the small clock of the status bar and the next alarm with its countdown.
#include "common/log.h"
#include "common/text_render.h"
#include "font/font.h"
#include "gdi/gdi.h"
#include "lock_content.h"
#include "lock_globals.h"
#include "lock_screen_draw.h"
#include "lock_service.h"
#include "lock_timers.h"
#include "protocol/protocol.h"
#include "registry/registry.h"
#include "text/wprintf.h"
#include "text/wstring.h"
#include "time/format.h"
#include "time/time.h"

#include <cwctype>

// Keeps the date line, the small clock and the next alarm as rendered images, with the positions
// of the date and alarm lines. The date and small clock are compared with the text last shown, and
// a changed date also starts the work of a new day. UpdateNextAlarm reads the alarm from the
// registry into g.clock, and FormatAlarmCountdown can then be called repeatedly to renew the
// remaining time without reading it again. An empty AlarmTimeText is the shared sign that there is
// no alarm.
static void FormatDate(const LockGlobals& g, WCHAR* date) {
    date[0] = 0;
    GetDateFormatW(LOCALE_SYSTEM_DEFAULT, 0, nullptr, g.settings.DateFormat, date,
                   DATE_FORMAT_CHARS);
}

static void RenderDate(LockGlobals& g, const WCHAR* date) {
    const LockSettings& s = g.settings;
    Image& image = g.gfx.DateImage;
    g.gfx.RenderLabelText(image, s.TextFontSize, 500, s.TextColour, date, DT_SINGLELINE, 0, 0, 0,
                          s.TextBackground);
    // The width depends on the text just rendered, so the line can be centred only afterwards.
    g.layout.DateX = (g.ScreenWidth - image.width) / 2;
}

// A new day: the weather is read again and the service rebuilds the appointments.
static void NewDay(LockGlobals& g, bool no_post) {
    StartLockTimer(g, WEATHER_WAKE_TIMER, 1000);
    if (g.settings.ShowAppointment && !no_post) PostToService(PIM_ITEM_CHANGED_REMOTE, 0, 0);
}

void UpdateDate(LockGlobals& g, bool no_post) {
    WCHAR date[DATE_FORMAT_CHARS];
    FormatDate(g, date);
    if (wcscmp(date, g.clock.LastDateText) == 0) return;
    WriteLog(u"Update Date: %s", date);
    // Recorded even when the music title keeps the date from being rendered. The new day is
    // therefore handled once, and UpdateDateOnly has to draw the date later.
    wcscpy(g.clock.LastDateText, date);
    if (!IsMusicControlShown(g)) RenderDate(g, date); // the music title holds the line
    RequestScreenTimer(g, 0);
    NewDay(g, no_post);
}

// Unlike UpdateDate, this renders even an unchanged date and does not ask about the music title,
// so it can put the date back on the line. The comparison comes after the drawing and decides only
// whether a new day has begun.
void UpdateDateOnly(LockGlobals& g) {
    WCHAR date[DATE_FORMAT_CHARS];
    FormatDate(g, date);
    WriteLog(u"Update Date only: %s", date);
    RenderDate(g, date);
    RequestScreenTimer(g, 0);
    if (wcscmp(date, g.clock.LastDateText) == 0) return;
    wcscpy(g.clock.LastDateText, date);
    NewDay(g, false);
}

void UpdateSmallClock(LockGlobals& g) {
    LockClockState& c = g.clock;
    const LockSettings& s = g.settings;
    WCHAR text[TIME_FORMAT_CHARS] = u"";
    GetTimeFormatW(LOCALE_SYSTEM_DEFAULT, 0, nullptr, s.SmallClockFormat, text, TIME_FORMAT_CHARS);
    if (wcscmp(text, c.LastSmallTime) == 0) return;
    wcscpy(c.LastSmallTime, text);
    RenderText(c.SmallClockImage, g.display, g.sizes.StatusFontSize, 400, s.TextColour, text,
               DT_SINGLELINE, 0, 0, 0, s.TextBackground, s.ShadowFlag, s.ShadowOffset);
}

// Packs local time into 100-ns units without converting it to UTC, so that it can be subtracted
// directly from the alarm's local time.
static ULONGLONG LocalNow() {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    return ((ULONGLONG)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
}

void UpdateNextAlarm(LockGlobals& g) {
    LockClockState& c = g.clock;
    // Cleared first, so each early return below leaves the state "no alarm".
    c.AlarmTimeText[0] = 0;
    BYTE bytes[8] = {};
    DWORD type = 0, size = sizeof bytes;
    HKEY key = 0;
    bool read = false;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"System\\State\\Shell\\Alarms", 0, KEY_READ, &key) ==
        ERROR_SUCCESS) {
        // A value of any length other than eight bytes counts as unreadable, since the loop below
        // needs all eight.
        read = RegQueryValueExW(key, u"Next", nullptr, &type, bytes, &size) == ERROR_SUCCESS &&
               size == sizeof bytes;
        RegCloseKey(key);
    }
    if (!read) {
        ResetImage(g.gfx.AlarmImage, TRUE);
        return;
    }
    ULONGLONG ticks = 0;
    // The lowest byte is stored first, so the loop runs from the last byte down: bytes 0, 1 and
    // then six zeros give 256.
    for (int i = 7; i >= 0; i--)
        ticks = (ticks << 8) | bytes[i];
    // The value holds local time, as the clock program keeps it.
    FILETIME ft{(DWORD)ticks, (DWORD)(ticks >> 32)};
    SYSTEMTIME st{};
    if (!FileTimeToSystemTime(&ft, &st)) {
        ResetImage(g.gfx.AlarmImage, TRUE);
        return;
    }
    c.AlarmFileTime = ticks;
    GetTimeFormatW(LOCALE_SYSTEM_DEFAULT, 0, &st, g.settings.AppointmentTimeFormat, c.AlarmTimeText,
                   TIME_FORMAT_CHARS);
    for (WCHAR* p = c.AlarmTimeText; *p; p++)
        *p = (WCHAR)towupper(*p);
    FormatAlarmCountdown(g);
}

// " 1 day" and the like: the count and its singular or plural text.
static void AppendCount(WCHAR* out, size_t size, LONGLONG n, const WCHAR* one, const WCHAR* many) {
    size_t len = wcslen(out);
    // Callers pass only counts of at least 1, so n < 2 means exactly one.
    swprintf(out + len, size - len, u" %lld %s", n, n < 2 ? one : many);
}

void AlarmCountdownText(const LockGlobals& g, LONGLONG delta, WCHAR* out, size_t size) {
    const LangTexts& t = g.gfx.texts;
    // The difference is in 100-ns units, and only the two largest units are shown. With English
    // texts, 90 minutes gives " (in 1 hour 30 minutes)", while 1 day, 2 hours and 5 minutes gives
    // " (in 1 day 2 hours)". An hour or minute count of zero after the larger unit is left out.
    const LONGLONG days = delta / 864000000000LL;
    const LONGLONG hours = (delta / 36000000000LL) % 24;
    const LONGLONG minutes = (delta / 600000000LL) % 60;
    out[0] = 0;
    // A negative difference makes all three values zero or less, so a past alarm gets an empty
    // text as well.
    if (days < 1 && hours < 1 && minutes <= 0) return; // under a minute, or past
    swprintf(out, size, u" (%s", t.In);
    if (days >= 1) {
        AppendCount(out, size, days, t.Day, t.Days);
        if (hours > 0) AppendCount(out, size, hours, t.Hour, t.Hours);
    } else if (hours >= 1) {
        AppendCount(out, size, hours, t.Hour, t.Hours);
        if (minutes > 0) AppendCount(out, size, minutes, t.Minute, t.Minutes);
    } else {
        AppendCount(out, size, minutes, t.Minute, t.Minutes);
    }
    const size_t len = wcslen(out);
    swprintf(out + len, size - len, u")");
}

void FormatAlarmCountdown(LockGlobals& g) {
    LockClockState& c = g.clock;
    // Lets UpdateMinute call this without knowing whether an alarm is set.
    if (!c.AlarmTimeText[0]) return;
    WCHAR countdown[ALARM_LINE_CHARS];
    // The unsigned difference wraps for a past alarm, and the cast makes it negative again. The
    // countdown is then empty and the line shows the time alone.
    AlarmCountdownText(g, (LONGLONG)(c.AlarmFileTime - LocalNow()), countdown, ALARM_LINE_CHARS);
    WCHAR line[ALARM_LINE_CHARS];
    swprintf(line, ALARM_LINE_CHARS, u"%s%s", c.AlarmTimeText, countdown); // cut, still shown
    const LockSettings& s = g.settings;
    Image& image = g.gfx.AlarmImage;
    g.gfx.RenderLabelText(image, s.TextFontSize, 400, s.TextColour, line, DT_SINGLELINE, 0, 0, 0,
                          s.TextBackground);
    g.layout.AlarmX = (g.ScreenWidth - image.width) / 2;
}
