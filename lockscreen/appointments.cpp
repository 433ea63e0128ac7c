// The appointment lines of the top band, from the service's cache "Appointments": times
// only for today, "Tomorrow" for tomorrow, dates further out, italics once over.
#include "appointments.h"

#include "cache_text.h"
#include "common/helpers.h"
#include "common/log.h"
#include "common/scale.h"
#include "common/text_render.h"
#include "font/font.h"
#include "gdi/gdi.h"
#include "lock_globals.h"
#include "text/wprintf.h"
#include "text/wstring.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// ReadCacheText cuts a longer subject or place to these lengths, so an overlong text still shows
// its beginning.
constexpr size_t kSubjectChars = 259;
constexpr size_t kLocationChars = 129;
// 24 x 3600 s x 10,000,000 units a second, the scale a FILETIME counts in.
constexpr ULONGLONG kDayTicks = 864000000000ull; // 100-ns units

// Returns 0 when the entry does not exist, which callers treat as an empty slot. An opened key
// belongs to the caller, who must close it on every way out.
HKEY OpenAppointment(int n) {
    WCHAR path[64];
    swprintf(path, 64, u"Software\\Kestrin\\Veyra\\Appointments\\%d", n);
    HKEY key = 0;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
    return key;
}

// A time that does not convert gives an empty text, so the line loses that part but is still
// built.
std::u16string TimeOf(const LockGlobals& g, const FILETIME& ft) {
    SYSTEMTIME st{};
    if (!FileTimeToSystemTime(&ft, &st)) return u"";
    return AppointmentTimeText(g, st);
}

std::u16string DateOf(const LockGlobals& g, const FILETIME& ft) {
    WCHAR text[DATE_FORMAT_CHARS] = u"";
    FormatAppointmentDate(g, ft, text, DATE_FORMAT_CHARS);
    return text;
}

// An all-day appointment ends at the midnight after its last day. One from 3 May 00:00 to 6 May
// 00:00 covers the 3rd to the 5th, so its end is moved back a day before it is shown. The two
// halves are joined to 64 bits first so that the subtraction borrows across them.
FILETIME DayBefore(const FILETIME& ft) {
    ULONGLONG t = ((ULONGLONG)ft.dwHighDateTime << 32 | ft.dwLowDateTime) - kDayTicks;
    return FILETIME{(DWORD)(t & 0xFFFFFFFFu), (DWORD)(t >> 32)};
}

// Draws one line into its own image, wrapped at the width GetAppointmentLineWidth allows. An empty
// text leaves the image as GetAP reset it.
void RenderLine(LockGlobals& g, Image& image, HFONT font, const std::u16string& text) {
    const LockSettings& s = g.settings;
    if (text.empty()) return;
    static const UINT kAlign[] = {DT_LEFT, DT_CENTER, DT_RIGHT};
    // 0, 1 and 2 mean left, centred and right; a larger setting falls back to centred instead of
    // reading past the table.
    UINT align = s.AlignAppointment < 3 ? kAlign[s.AlignAppointment] : DT_CENTER;
    g.gfx.RenderLabelTextWithFont(image, font, s.TextColour, text.c_str(),
                                  align | DT_WORDBREAK | DT_WORD_ELLIPSIS,
                                  GetAppointmentLineWidth(g), g.ScreenHeight, 0, s.TextBackground);
}

} // namespace

// Whenever there is room for one character, out ends up terminated: empty if the time does not
// convert, cut to size - 1 characters if the date is too long.
void FormatAppointmentDate(const LockGlobals& g, const FILETIME& time, WCHAR* out, size_t size) {
    if (!out || size == 0) return;
    out[0] = 0;
    SYSTEMTIME st{};
    if (!FileTimeToSystemTime(&time, &st)) return;
    std::u16string text = AppointmentDateText(g, st);
    wcsncpy(out, text.c_str(), size - 1);
    out[size - 1] = 0;
}

// Left and right aligned lines give up 12 scaled pixels. As the finished image is drawn centred,
// that leaves about 6 on each side, in step with the margin DrawAppointmentLines uses for its
// rules. The result is at least 1 even when the curtain image has no width.
LONG GetAppointmentLineWidth(const LockGlobals& g) {
    LONG w = g.settings.TopCurtain == 2 ? g.gfx.TopCurtainImage.width : g.ScreenWidth;
    if (g.settings.AlignAppointment != 1) w -= ScaleForDpi(12);
    return std::max<LONG>(w, 1);
}

// Composes the time range and place, and reports what BuildAppointmentSubject needs to pick its
// font and prefix. If the entry or one of its three required values is missing, nothing is drawn
// and all flags stay false. n also indexes the image array, so it must be below APPOINTMENT_LINES.
AppointmentFlags BuildAppointmentLine(LockGlobals& g, int n, HFONT regular, HFONT regular_italic,
                                      DATE today, DATE now, DATE tomorrow, DATE day_after) {
    AppointmentFlags flags;
    HKEY key = OpenAppointment(n);
    if (!key) return flags;
    FILETIME start{}, end{};
    BYTE all_day = 0;
    if (!ReadCacheFileTime(key, u"StartTime", start) || !ReadCacheFileTime(key, u"EndTime", end) ||
        !ReadCacheByte(key, u"AllDayEvent", all_day)) {
        RegCloseKey(key);
        return flags;
    }
    const DATE s = FileTimeToVariantDate(&start), e = FileTimeToVariantDate(&end);
    // An OLE date counts days, with the time of day as the fraction: 45000.75 is 18:00 on day
    // 45000. Whole days can therefore be compared exactly with today and tomorrow.
    const DATE day = std::floor(s);
    const bool is_today = day == today;
    flags.all_day = all_day != 0;
    // Only an appointment that starts today can be marked as over.
    flags.past = is_today && e < now;
    flags.tomorrow = !is_today && day == tomorrow;
    if (g.settings.DebugOn)
        WriteLog(u"AP%d CD=%g ST=%g TT=%g Tmr?%d Tdy?%d P?%d", n, today, s, e, flags.tomorrow,
                 is_today, flags.past);

    std::u16string text;
    if (flags.all_day) {
        // More than one day long: a range of dates. A single day gets its date only when it is
        // neither today nor tomorrow; today needs none and the subject already says "Tomorrow".
        // The text may thus stay empty until the place is added.
        if (e - s > 1.0)
            text = DateOf(g, start) + u"-" + DateOf(g, DayBefore(end));
        else if (!is_today && !flags.tomorrow)
            text = DateOf(g, start);
    } else {
        std::u16string first, last;
        // Length decides here, not crossing midnight: 22:00 to 02:00 is about 0.17 days and shows
        // times only, while 30 hours is 1.25 days and gets a date at both ends. A start tomorrow
        // leaves its date to the subject's prefix.
        if (e - s > 1.0) {
            first = flags.tomorrow ? TimeOf(g, start) : DateOf(g, start) + u" " + TimeOf(g, start);
            last = DateOf(g, end) + u" " + TimeOf(g, end);
        } else if (s >= day_after) {
            // From the day after tomorrow on, no prefix tells the day, so the start carries its
            // date.
            first = DateOf(g, start) + u" " + TimeOf(g, start);
            last = TimeOf(g, end);
        } else {
            first = TimeOf(g, start);
            last = TimeOf(g, end);
        }
        // An appointment without duration shows its single time once, not as a range.
        text = s == e ? first : first + u"-" + last;
        if (g.settings.DebugOn) {
            SYSTEMTIME a{}, b{};
            FileTimeToSystemTime(&start, &a);
            FileTimeToSystemTime(&end, &b);
            WriteLog(u"AP%d ST:%d/%d/%d", n, a.wYear, a.wMonth, a.wDay);
            WriteLog(u"AP%d ET:%d/%d/%d", n, b.wYear, b.wMonth, b.wDay);
        }
    }
    std::u16string location;
    ReadCacheText(key, u"Location", kLocationChars, location);
    RegCloseKey(key);
    // With no time text before it, the place stands alone in its brackets, without a leading
    // space.
    if (!location.empty())
        text = text.empty() ? u"(" + location + u")" : text + u" (" + location + u")";
    if (g.settings.DebugOn) WriteLog(u"AP%d %s", n, text.c_str());
    RenderLine(g, g.gfx.AppointmentTimeImages[n], flags.past ? regular_italic : regular, text);
    return flags;
}

// Expects the flags BuildAppointmentLine returned for the same n. A missing subject leaves the
// image as it was reset, and DrawAppointmentLines passes over an entry whose subject has no
// height, its time line included.
void BuildAppointmentSubject(LockGlobals& g, int n, HFONT font, bool all_day, bool tomorrow) {
    HKEY key = OpenAppointment(n);
    if (!key) return;
    std::u16string subject;
    if (!ReadCacheText(key, u"Subject", kSubjectChars, subject)) {
        RegCloseKey(key);
        return;
    }
    std::u16string text =
        tomorrow ? std::u16string(g.gfx.texts.Tomorrow) + u": " + subject : subject;
    // Only all-day entries show this count, and only when it is not 0: a value of 30 appends "
    // (30)" to the subject.
    DWORD occurred = 0;
    if (all_day && ReadCacheDword(key, u"OccurredTimes", occurred) && occurred != 0) {
        WCHAR number[16];
        swprintf(number, 16, u"%u", (unsigned)occurred);
        text += u" (" + std::u16string(number) + u")";
    }
    RegCloseKey(key);
    if (g.settings.DebugOn) WriteLog(u"AP%d %s", n, text.c_str());
    RenderLine(g, g.gfx.AppointmentSubjectImages[n], font, text);
}

void GetAP(LockGlobals& g) {
    WriteLog(u"GetAP");
    g.content.AppointmentFade = 0;
    SYSTEMTIME st{};
    GetLocalTime(&st);
    DATE now = 0, today = 0;
    SystemTimeToVariantTime(&st, &now);
    today = std::floor(now);
    // Every slot is reset, not just those about to be filled, so entries that disappeared or a
    // lowered ShowAppointment leave no old lines behind.
    for (int i = 0; i < APPOINTMENT_LINES; i++) {
        ResetImage(g.gfx.AppointmentSubjectImages[i], TRUE);
        ResetImage(g.gfx.AppointmentTimeImages[i], TRUE);
    }
    const LONG h = g.settings.TextFontSize;
    HFONT bold = CreateTahomaFont(h, 700, FALSE), bold_italic = CreateTahomaFont(h, 700, TRUE);
    HFONT regular = CreateTahomaFont(h, 400, FALSE), italic = CreateTahomaFont(h, 400, TRUE);
    const int count = std::min<int>(g.settings.ShowAppointment, APPOINTMENT_LINES);
    // The time line is built first because its flags decide the subject's italics, count and
    // prefix.
    for (int n = 0; n < count; n++) {
        AppointmentFlags f =
            BuildAppointmentLine(g, n, regular, italic, today, now, today + 1, today + 2);
        BuildAppointmentSubject(g, n, f.past ? bold_italic : bold, f.all_day, f.tomorrow);
    }
    // Both builders draw with these fonts, so they are released only after the last entry.
    DeleteObject(bold);
    DeleteObject(bold_italic);
    DeleteObject(regular);
    DeleteObject(italic);
}
