// The reminder, message and task panels, composed from the reminder the system shows and
// the service's message and task caches.
#include "detail_panels.h"

#include "cache_text.h"
#include "common/contact_picture.h"
#include "common/log.h"
#include "common/scale.h"
#include "common/text_render.h"
#include "font/font.h"
#include "gdi/gdi.h"
#include "lock_globals.h"
#include "panel_box.h"
#include "pim/pim.h"
#include "text/wprintf.h"
#include "text/wstring.h"
#include "time/format.h"

#include <algorithm>

namespace {

constexpr size_t kReminderChars = 259;
constexpr size_t kActiveChars = 19;
constexpr size_t kSenderChars = 254; // as the service writes them
constexpr size_t kTaskSubjectChars = 129;
constexpr DWORD kTaskLinesMax = 5; // the service caches at most five tasks
// 4501-01-01 00:00: the task has no due date.
constexpr DWORD kNoDateHigh = 0x0CB34557, kNoDateLow = 0xA3DD4000;

// The panel fonts, deleted when the composition ends.
struct PanelFonts {
    HFONT regular, bold;
    explicit PanelFonts(LONG height)
        : regular(CreateTahomaFont(height, 400, FALSE)),
          bold(CreateTahomaFont(height, 700, FALSE)) {}
    ~PanelFonts() {
        DeleteObject(regular);
        DeleteObject(bold);
    }
    // A copy would hold the same two handles, and both destructors would delete them.
    PanelFonts(const PanelFonts&) = delete;
    PanelFonts& operator=(const PanelFonts&) = delete;
};

LPCWSTR HintText(const LockGlobals& g, bool dismisses) {
    return dismisses ? g.gfx.texts.DismissHints : g.gfx.texts.CancelHints;
}

// Gives the stored UTC time as local date, a space and local time. If either conversion fails the
// result is empty, and the caller renders an empty line instead of a wrong date.
std::u16string LocalDateLine(const LockGlobals& g, const FILETIME& utc) {
    FILETIME local{};
    SYSTEMTIME st{};
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &st)) return u"";
    WCHAR date[DATE_FORMAT_CHARS] = u"";
    GetDateFormatW(LOCALE_SYSTEM_DEFAULT, 0, &st, g.settings.DateFormat, date, DATE_FORMAT_CHARS);
    return std::u16string(date) + u" " + AppointmentTimeText(g, st);
}

} // namespace

// Works in a fixed order: read the texts, render them to learn their heights, size the box from
// the sum, then stamp them into it. "Active" holds the name of the subkey with the reminder's
// values; when it is empty the texts stay empty and the panel still opens.
void LoadReminderPanel(LockGlobals& g) {
    const LockSettings& s = g.settings;
    const LONG u = ScaleForDpi(1);
    WriteLog(u"Nt loading gfx");
    LoadPanelBox(g);
    const WCHAR kReminders[] = u"System\\State\\Shell\\Reminders";
    std::u16string active, time, location, description;
    ReadKeyText(HKEY_CURRENT_USER, kReminders, u"Active", kActiveChars, active);
    // Set even when no reminder is active, so an earlier name does not linger.
    wcsncpy(g.content.ShownReminder, active.c_str(), MAX_PATH - 1);
    if (!active.empty()) {
        std::u16string path = std::u16string(kReminders) + u"\\" + active;
        HKEY key = 0;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
            ReadCacheText(key, u"Time", kReminderChars, time);
            ReadCacheText(key, u"Location", kReminderChars, location);
            ReadCacheText(key, u"Description", kReminderChars, description);
            RegCloseKey(key);
        }
    }
    // One value alone is the title as it stands. With both, "10:00" and "Room 2" become "10:00"
    // and, on a second line, "(Room 2)".
    std::u16string title = time.empty() ? location : time;
    if (!time.empty() && !location.empty()) title = time + u"\r\n(" + location + u")";

    const LONG w = PanelInnerWidth(g), limit = 10 * s.TextFontSize;
    Image title_image, text_image, hint_image;
    {
        PanelFonts fonts(s.TextFontSize);
        RenderPanelText(g, title_image, fonts.regular, title,
                        DT_CENTER | DT_WORDBREAK | DT_WORD_ELLIPSIS, w, limit);
        RenderPanelText(g, text_image, fonts.regular, description, DT_WORDBREAK | DT_WORD_ELLIPSIS,
                        w, limit);
        if (!s.Slide2Dismiss)
            RenderPanelText(g, hint_image, fonts.regular, HintText(g, s.AutoDismissNotification),
                            DT_CENTER | DT_WORDBREAK, w, limit);
    }
    // The 30 units are 10 above the title, 8 between title and text and 12 below. A hint adds its
    // own height and 8 more; as it is stamped 10 above the bottom edge, 10 units stay free between
    // text and hint.
    LONG height = title_image.height + text_image.height + 30 * u;
    if (hint_image.height) height += hint_image.height + 8 * u;
    BuildPanelBox(g, height);
    // Read back from the image, not taken from height: a box picture that was already taller keeps
    // its size, and the hint must sit at its real bottom.
    const LONG box_h = g.gfx.PanelBoxImage.height;
    StampPanelText(g, title_image, 8 * u, 10 * u);
    StampPanelText(g, text_image, 8 * u, 18 * u + title_image.height);
    StampPanelText(g, hint_image, 8 * u, box_h - hint_image.height - 10 * u);
    PlacePanel(g, ScreenReminderPreview, NotifyReminder);
}

// The message kind decides how the contact picture is found, whether an account line appears and
// which hint is shown. Both failing exits come before LoadPanelBox, so a false result has not
// touched the box.
bool LoadMessagePanel(LockGlobals& g, LPCWSTR cache_key) {
    const LockSettings& s = g.settings;
    const LONG u = ScaleForDpi(1);
    const BYTE kind = g.modes.MessageKind;
    WriteLog(u"Message loading gfx %d", kind);
    HKEY key = 0;
    if (!cache_key ||
        RegOpenKeyExW(HKEY_CURRENT_USER, cache_key, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD subject_bytes = 0;
    // Asks only for the size in bytes, for the log; it stays 0 if the value is missing.
    RegQueryValueExW(key, u"Subject", nullptr, nullptr, nullptr, &subject_bytes);
    WriteLog(u"Content length %d", (int)subject_bytes);
    std::u16string subject, sender, account, email;
    if (!ReadCacheText(key, u"Subject", kCacheTextMaxChars, subject) ||
        !ReadCacheText(key, u"Sender", kSenderChars, sender)) {
        RegCloseKey(key);
        return false;
    }
    LoadPanelBox(g);
    // The picture's square side, about two text lines: with a unit of 2 and a font size of 24 it
    // is 16 + 48 = 64.
    const LONG side = 8 * u + 2 * s.TextFontSize;
    Image picture;
    // Kind 2 finds the contact by e-mail address, the other kinds by the sender's filed-as name.
    // With nothing to search for, picture stays empty and the heading is centred over the full
    // width.
    if (kind == 2) {
        ReadCacheText(key, u"Account", kSenderChars, account);
        ReadCacheText(key, u"Email", kSenderChars, email);
        if (!email.empty())
            LoadContactPictureSized(picture, g.display, email.c_str(), side, FMCF_FINDEMAIL);
    } else if (!sender.empty()) {
        LoadContactPictureSized(picture, g.display, sender.c_str(), side, FMCF_FINDFILEAS);
    }
    FILETIME time{};
    bool has_time = ReadCacheFileTime(key, u"Time", time);
    RegCloseKey(key);
    WriteLog(u"Msg %s(%s)", sender.c_str(), subject.c_str());
    const std::u16string date = has_time ? LocalDateLine(g, time) : u"";

    const LONG w = PanelInnerWidth(g), limit = 20 * s.TextFontSize;
    Image sender_image, date_image, subject_image, account_image, hint_image;
    {
        PanelFonts fonts(s.TextFontSize);
        const bool beside = picture.width > 0;
        // With a picture, sender and date wrap in what is left beside it: 300 wide, a picture of
        // 60 and a unit of 1 leave 234. The floor of 1 keeps the width positive when the picture
        // takes all the room.
        const LONG head_w = beside ? std::max<LONG>(w - picture.width - 6 * u, 1) : w;
        const UINT centre = beside ? 0 : DT_CENTER;
        RenderPanelText(g, sender_image, fonts.bold, sender,
                        centre | DT_WORDBREAK | DT_WORD_ELLIPSIS, head_w, limit);
        RenderPanelText(g, date_image, fonts.regular, date, centre | DT_WORDBREAK, head_w, limit);
        RenderPanelText(g, subject_image, fonts.regular, subject, DT_WORDBREAK | DT_WORD_ELLIPSIS,
                        w, limit);
        if (kind == 2 && !account.empty())
            RenderPanelText(g, account_image, fonts.bold, account, DT_RIGHT | DT_WORD_ELLIPSIS, w,
                            limit);
        if (!s.Slide2Dismiss) {
            // Only kinds 0 and 2 have an auto-mark setting; kind 1 gets the cancel hint in every
            // case.
            bool dismisses = (kind == 0 && s.AutoMarkReadSMS) || (kind == 2 && s.AutoMarkReadEmail);
            RenderPanelText(g, hint_image, fonts.regular, HintText(g, dismisses),
                            DT_CENTER | DT_WORDBREAK, w, limit);
        }
    }
    WriteLog(u"h1=%d h2=%d h3=%d h4=%d", (int)sender_image.height, (int)date_image.height,
             (int)subject_image.height, (int)account_image.height);
    LONG height = sender_image.height + date_image.height + subject_image.height;
    // Without an account the 40 units are 10 on top, two gaps of 8 and 14 below. With one there is
    // a third gap and 12 below, which makes 46. Change these together with the y steps further
    // down.
    height += account_image.height ? account_image.height + 46 * u : 40 * u;
    if (hint_image.height) height += hint_image.height + 8 * u;
    BuildPanelBox(g, height);

    const LONG box_h = g.gfx.PanelBoxImage.height;
    StampPanelText(g, sender_image, 8 * u, 10 * u);
    StampPanelPicture(g, picture, 8 * u + sender_image.width + 3 * u, 10 * u, side);
    LONG y = 10 * u + sender_image.height + 8 * u;
    StampPanelText(g, date_image, 8 * u, y);
    y += date_image.height + 8 * u;
    StampPanelText(g, subject_image, 8 * u, y);
    y += subject_image.height + 8 * u;
    StampPanelText(g, account_image, 8 * u, y);
    StampPanelText(g, hint_image, 8 * u, box_h - hint_image.height - 10 * u);
    // The notification index follows the kind: 0 gives 2, 1 gives 3 and 2 gives 4.
    PlacePanel(g, ScreenMessagePreview, (BYTE)(kind + 2));
    return true;
}

// Unlike the other panels, this one sizes the box from the task count before any line is rendered,
// then renders and stamps the lines one at a time through a single image. For that reason the
// fonts live until the function returns.
bool LoadTaskPanel(LockGlobals& g) {
    const LockSettings& s = g.settings;
    const LONG u = ScaleForDpi(1), f = s.TextFontSize;
    const WCHAR kTasks[] = u"Software\\Kestrin\\Veyra\\Tasks";
    WriteLog(u"Task loading gfx");
    HKEY tasks = 0;
    DWORD count = 0;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kTasks, 0, KEY_READ, &tasks) == ERROR_SUCCESS) {
        ReadCacheDword(tasks, u"TaskCount", count);
        RegCloseKey(tasks);
    }
    if (count == 0) return false;
    // The stored count is capped because it sets both the box height and the number of subkeys
    // opened.
    count = std::min(count, kTaskLinesMax);
    LoadPanelBox(g);
    const LONG w = PanelInnerWidth(g), limit = 2 * f;
    // Compares the badge count, not the capped one, which can never exceed five.
    const bool more = g.counts[NotifyTask] > 5;
    PanelFonts fonts(f);
    Image hint_image, line;
    // This panel keeps its hint whatever Slide2Dismiss says.
    RenderPanelText(g, hint_image, fonts.regular, g.gfx.texts.CancelHints, DT_CENTER | DT_WORDBREAK,
                    w, limit);
    // Each task is reckoned as one font size plus 5 units: font 20, unit 1 and three tasks give 25
    // * 3 + 20 = 95.
    LONG height = (f + 5 * u) * (LONG)count + 20 * u;
    if (hint_image.height) height += hint_image.height + 8 * u;
    if (more) height += f;
    BuildPanelBox(g, height);

    LONG y = 10 * u;
    for (DWORD i = 1; i <= count; i++) {
        WCHAR path[64];
        swprintf(path, 64, u"%s\\%u", kTasks, (unsigned)i);
        HKEY key = 0;
        // Subkeys are numbered from 1 without gaps; the first that does not open ends the list,
        // while the box keeps the height reckoned for count.
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) break;
        std::u16string subject, text;
        ReadCacheText(key, u"Subject", kTaskSubjectChars, subject);
        FILETIME due{};
        DWORD importance = 0;
        // A missing value and the no-date marker both count as undated, and the line is then the
        // subject alone. The date is used as stored, without the local time conversion that
        // messages get.
        bool dated = ReadCacheFileTime(key, u"DueDate", due) &&
                     !(due.dwHighDateTime == kNoDateHigh && due.dwLowDateTime == kNoDateLow);
        ReadCacheDword(key, u"Importance", importance);
        RegCloseKey(key);
        SYSTEMTIME st{};
        if (dated && FileTimeToSystemTime(&due, &st))
            text = AppointmentDateText(g, st) + u": " + subject;
        else
            text = subject;
        RenderPanelText(g, line, importance == 2 ? fonts.bold : fonts.regular, text,
                        DT_SINGLELINE | DT_WORD_ELLIPSIS, w, limit);
        StampPanelText(g, line, 8 * u, y);
        y += line.height + 5 * u;
    }
    if (more) {
        // Takes back 2 of the 5 units added after the last task, so the dots sit closer to it.
        y -= 2 * u;
        RenderPanelText(g, line, fonts.regular, u"...", DT_SINGLELINE, 0, 0);
        StampPanelText(g, line, 8 * u, y);
    }
    StampPanelText(g, hint_image, 8 * u, g.gfx.PanelBoxImage.height - hint_image.height - 10 * u);
    PlacePanel(g, ScreenTaskPreview, NotifyTask);
    return true;
}

void UnloadReminderPanel(LockGlobals& g) {
    WriteLog(u"Nt Unloading gfx");
    FreePanel(g, true);
}

void UnloadMessagePanel(LockGlobals& g) {
    WriteLog(u"Msg Unloading gfx");
    FreePanel(g, true);
}

void UnloadTaskPanel(LockGlobals& g) {
    WriteLog(u"Task Unloading gfx");
    FreePanel(g, false);
}
