// The missed-call panel: the newest missed calls of the phone's call log with their
// names, pictures and times.
#include "detail_panels.h"

#include "cache_text.h"
#include "common/contact_picture.h"
#include "common/helpers.h"
#include "common/image_load.h"
#include "common/log.h"
#include "common/scale.h"
#include "common/text_render.h"
#include "database/database.h"
#include "file/files.h"
#include "font/font.h"
#include "gdi/gdi.h"
#include "kernel/handle.h"
#include "lock_globals.h"
#include "panel_box.h"
#include "text/wprintf.h"

#include <algorithm>
#include <cmath>

namespace {

// LoadMissedCallPanel also compares count with a literal 5 in two places, for the extra height and
// for the dots, so a change here has to reach those too.
constexpr DWORD kMissedCallLines = 5;

// One record of the call log as the panel reads it.
struct CallRecord {
    FILETIME start{};
    bool has_start = false;
    LONG flags = 0;
    std::u16string number, name, label;
};

// The buffer begins with count CEPROPVAL entries, and their string values point into that same
// buffer. Copying them into the record's own strings lets the next read reuse or move the buffer.
CallRecord ParseRecord(const BYTE* buffer, WORD count) {
    CallRecord r;
    const CEPROPVAL* values = (const CEPROPVAL*)buffer;
    for (WORD i = 0; i < count; i++) {
        const CEPROPVAL& v = values[i];
        if (v.wFlags & CEDB_PROPNOTFOUND) continue;
        switch (v.propid) {
        case CALLLOG_PROP_START:
            r.start = v.val.filetime;
            r.has_start = true;
            break;
        case CALLLOG_PROP_FLAGS:
            r.flags = v.val.lVal;
            break;
        case CALLLOG_PROP_NUMBER:
            if (v.val.lpwstr) r.number = v.val.lpwstr;
            break;
        case CALLLOG_PROP_NAME:
            if (v.val.lpwstr) r.name = v.val.lpwstr;
            break;
        case CALLLOG_PROP_LABEL:
            if (v.val.lpwstr) r.label = v.val.lpwstr;
            break;
        default:
            break;
        }
    }
    return r;
}

DATE LocalToday() {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    // With the time fields zeroed the result is a whole number of days, which CallTimeText can
    // compare exactly with a floored date.
    st.wHour = st.wMinute = st.wSecond = st.wMilliseconds = 0;
    DATE today = 0;
    SystemTimeToVariantTime(&st, &today);
    return today;
}

// Today's calls by their time, yesterday's by the word, older ones by their date.
std::u16string CallTimeText(const LockGlobals& g, const CallRecord& r, DATE today) {
    FILETIME local{};
    SYSTEMTIME st{};
    if (!r.has_start || !FileTimeToLocalFileTime(&r.start, &local) ||
        !FileTimeToSystemTime(&local, &st))
        return u"";
    // The whole part of a DATE is the day, the fraction the time. With today at 40000, a call at
    // 39999.75 floors to 39999, which is today - 1, and reads as yesterday.
    const double day = std::floor(FileTimeToVariantDate(&local));
    if (day == today) return AppointmentTimeText(g, st);
    if (day == today - 1) return g.gfx.texts.Yesterday;
    return AppointmentDateText(g, st);
}

void LoadGfxFitted(const LockGlobals& g, Image& image, LPCWSTR name, LONG side) {
    WCHAR path[MAX_PATH];
    if (swprintf(path, MAX_PATH, u"%s\\gfx\\%s", g.InstallDir, name) < 0 ||
        !LoadImageFile(image, g.display, path, FitThumbnail, side, side, FALSE))
        ResetImage(image, TRUE);
}

// The picture and the name line of a call.
std::u16string CallerOf(LockGlobals& g, const CallRecord& r, Image& picture, LONG side) {
    // LoadMissedCallPanel passes the same picture for row after row, so each path here loads a new
    // image into it or, through LoadGfxFitted, empties it; otherwise a row could show the previous
    // caller's face.
    if (r.number.empty()) {
        LoadGfxFitted(g, picture, u"unknown.png", side);
        return r.name.empty() ? std::u16string(g.gfx.texts.Unknown) : r.name;
    }
    if (r.name.empty() ||
        !LoadContactPictureSized(picture, g.display, r.name.c_str(), side, FMCF_FINDFILEAS))
        LoadGfxFitted(g, picture, u"nopic.png", side);
    if (r.name.empty()) return r.number;
    return r.label.empty() ? r.name : r.name + u" " + r.label;
}

} // namespace

bool LoadMissedCallPanel(LockGlobals& g, DWORD count) {
    const LockSettings& s = g.settings;
    LockContent& c = g.content;
    const LONG u = ScaleForDpi(1), f = s.TextFontSize;
    WriteLog(u"MissedCall loading gfx %d", (int)count);
    // Has to come first: the picture column, the text width and the hint's width all derive from
    // the width of the box.
    LoadPanelBox(g);
    const DWORD n = std::min(count, kMissedCallLines);
    const LONG side = 2 * f + 8 * u;
    const LONG picture_x = g.gfx.PanelBoxImage.width - side - 8 * u;
    // For a box 220 wide with u = 1 and f = 12, side is 32, picture_x is 180 and the name gets
    // 164. The floor of 1 keeps a narrow box from yielding 0, the width passed below for text
    // without a limit.
    const LONG text_w = std::max<LONG>(picture_x - 16 * u, 1);
    const LONG limit = 2 * f;
    HFONT font = CreateTahomaFont(f, 400, FALSE);
    Image hint_image;
    if (!s.Slide2Dismiss)
        RenderPanelText(g, hint_image, font, g.gfx.texts.DismissHints, DT_CENTER | DT_WORDBREAK,
                        PanelInnerWidth(g), limit);
    // Two text lines per call plus the margins: f = 12, u = 1 and three calls give 17 * 3 * 2 + 20
    // = 122.
    LONG height = (f + 5 * u) * (LONG)n * 2 + 20 * u;
    if (hint_image.height) height += hint_image.height + 8 * u;
    if (count > 5) height += f / 2;
    BuildPanelBox(g, height);
    // Taken once, so that the rows are judged against the same day even if midnight passes
    // meanwhile.
    const DATE today = LocalToday();

    bool result = false;
    HANDLE db = INVALID_HANDLE_VALUE;
    LPBYTE buffer = nullptr;
    DWORD buffer_bytes = 0;
    // The flag lives in the content, so a later load that finds it set skips the mount.
    if (!c.CallLogMounted && CeMountDBVolEx(&c.CallLogVolume, u"pim.vol", nullptr, OPEN_EXISTING))
        c.CallLogMounted = 1;
    if (c.CallLogMounted) {
        WriteLog(u"MissedCall loading gfx 1");
        SORTORDERSPECEX sort{};
        sort.wVersion = SORTORDERSPECEX_VERSION;
        sort.wNumProps = 1;
        sort.rgPropID[0] = CALLLOG_PROP_START;
        sort.rgdwFlags[0] = CEDB_SORT_DESCENDING;
        CEOID oid = 0;
        db = CeOpenDatabaseEx2(&c.CallLogVolume, &oid, u"clog.db", &sort, 0, nullptr);
    }
    if (db == INVALID_HANDLE_VALUE) {
        WriteLog(u"MissedCall loading %d", (int)GetLastError());
    } else {
        WriteLog(u"MissedCall loading gfx 2");
        LONG y = 10 * u;
        DWORD shown = 0;
        WORD props = 0;
        Image picture, name_image, time_image;
        // The buffer starts as null with size 0: CEDB_ALLOWREALLOC lets the call allocate it and
        // enlarge it for a bigger record, which is why LocalFree releases it at the end.
        while (shown < n && CeReadRecordPropsEx(db, CEDB_ALLOWREALLOC, &props, nullptr, &buffer,
                                                &buffer_bytes, 0)) {
            const CallRecord r = ParseRecord(buffer, props);
            if (r.flags & 3) continue; // outgoing or answered
            const std::u16string caller = CallerOf(g, r, picture, side);
            RenderPanelText(g, name_image, font, caller, DT_SINGLELINE | DT_WORD_ELLIPSIS, text_w,
                            limit);
            RenderPanelText(g, time_image, font, CallTimeText(g, r, today), DT_SINGLELINE, 0, 0);
            StampPanelPicture(g, picture, picture_x, y, side);
            const LONG name_y = y + u;
            StampPanelText(g, name_image, 8 * u, name_y);
            // Rows follow the rendered heights, not a fixed pitch. With u = 1, y = 10 and texts 14
            // high, the name is at 11, the time at 26 and the next row at 26 + 14 + 7 = 47.
            const LONG time_y = name_y + name_image.height + u;
            StampPanelText(g, time_image, 8 * u, time_y);
            y = time_y + time_image.height + 6 * u + 1;
            shown++;
        }
        WriteLog(u"MissedCall loading gfx 3");
        if (count > 5) {
            y -= 2 * u;
            RenderPanelText(g, name_image, font, u"...", DT_SINGLELINE, 0, 0);
            StampPanelText(g, name_image, 8 * u, y);
        }
        StampPanelText(g, hint_image, 8 * u,
                       g.gfx.PanelBoxImage.height - hint_image.height - 10 * u);
        // Needs the final size of the box, by which the panel is centred. A failed load does not
        // come here and so leaves the screen state alone.
        PlacePanel(g, ScreenMissedCallPreview, NotifyMissedCalls);
        result = true;
    }
    DeleteObject(font);
    WriteLog(u"MissedCall loading gfx End %d", result ? 1 : 0);
    if (buffer) LocalFree(buffer);
    if (db != INVALID_HANDLE_VALUE) CloseHandle(db);
    if (!result) ResetImage(g.gfx.PanelBoxImage, TRUE);
    return result;
}

void UnloadMissedCallPanel(LockGlobals& g) {
    WriteLog(u"MissedCall Unloading gfx");
    FreePanel(g, true);
}
