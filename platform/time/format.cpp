/*
 * Formats a time or date in steps: Parse splits the picture into field and literal items,
 * FormatTime or FormatDate turns them into text, and Deliver applies the buffer rules to the
 * finished text. For times, ApplyTimeFlags edits the items before they are formatted. Asking for a
 * size therefore goes through the same checks and formatting as a real call. The formatters do no
 * range checks, so the fields they use must be validated first.
 */
#include "time/format.h"

#include "base/errors.h"
#include "time/calendar.h"
#include "time/time.h"

#include <string>
#include <vector>

namespace {

const WCHAR* const DAY_NAMES[7] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                   u"Thursday", u"Friday", u"Saturday"};
const WCHAR* const MONTH_NAMES[12] = {u"January",   u"February", u"March",    u"April",
                                      u"May",       u"June",     u"July",     u"August",
                                      u"September", u"October",  u"November", u"December"};

// A picture split into runs: a field letter repeated `count` times, or literal text.
struct Item {
    WCHAR letter; // 0 for literal text
    int count;
    std::u16string text;
};

// fieldLetters decides what counts as a field, so date letters in a time picture become literal
// text. "h':'mm tt" gives h once, ":", m twice, " " and t twice.
std::vector<Item> Parse(const WCHAR* picture, std::u16string_view fieldLetters) {
    std::vector<Item> items;
    auto literal = [&](WCHAR c) {
        // Neighbouring literal characters join into one item, quoted or not. ApplyTimeFlags relies
        // on this: it removes a whole separator by dropping one item.
        if (items.empty() || items.back().letter) items.push_back({0, 0, {}});
        items.back().text += c;
    };
    bool quoted = false;
    for (const WCHAR* p = picture; *p; ++p) {
        if (*p == u'\'') {
            // A doubled quote is tested first and leaves the quoted state alone, inside or outside
            // quotes. p[1] can be read because *p is not the terminator.
            if (p[1] == u'\'') {
                literal(u'\'');
                ++p;
            } else {
                quoted = !quoted;
            }
        } else if (!quoted && fieldLetters.find(*p) != std::u16string_view::npos) {
            int n = 1;
            while (p[1] == *p)
                ++n, ++p;
            items.push_back({*p, n, {}});
        } else {
            literal(*p);
        }
    }
    return items;
}

// Drops the fields the flags exclude, each with the literal text that separates it from
// the field before (or, for a leading field, from the field after).
void ApplyTimeFlags(std::vector<Item>& items, DWORD flags) {
    auto dropped = [&](const Item& it) {
        if (it.letter == u's') return (flags & (TIME_NOSECONDS | TIME_NOMINUTESORSECONDS)) != 0;
        if (it.letter == u'm') return (flags & TIME_NOMINUTESORSECONDS) != 0;
        if (it.letter == u't') return (flags & TIME_NOTIMEMARKER) != 0;
        return false;
    };
    std::vector<Item> kept;
    bool pendingLeadingDrop = false;
    for (Item& it : items) {
        if (it.letter && dropped(it)) {
            // For "h:mm:ss tt" without seconds, dropping ss takes the second ":" with it; the
            // space before tt stays, giving "h:mm tt".
            if (!kept.empty() && !kept.back().letter) kept.pop_back();
            // Nothing is kept before this field, so the separator after it goes instead: "tt h:mm"
            // becomes "h:mm".
            if (kept.empty()) pendingLeadingDrop = true;
            continue;
        }
        if (!it.letter && pendingLeadingDrop) {
            pendingLeadingDrop = false;
            continue;
        }
        pendingLeadingDrop = false;
        // The count is kept, so hh becomes HH and still pads.
        if (it.letter == u'h' && (flags & TIME_FORCE24HOURFORMAT)) it.letter = u'H';
        kept.push_back(std::move(it));
    }
    items = std::move(kept);
}

void AppendNumber(std::u16string& out, unsigned v, bool twoDigits) {
    if (twoDigits && v < 10) out += u'0';
    for (char c : std::to_string(v))
        out += char16_t(c);
}

std::u16string FormatTime(const std::vector<Item>& items, const SYSTEMTIME& st) {
    std::u16string out;
    for (const Item& it : items) {
        bool two = it.count >= 2;
        switch (it.letter) {
        case 0:
            out += it.text;
            break;
        case u'h':
            // Hours 0 and 12 both show as 12; 14 shows as 2.
            AppendNumber(out, st.wHour % 12 == 0 ? 12 : st.wHour % 12, two);
            break;
        case u'H':
            AppendNumber(out, st.wHour, two);
            break;
        case u'm':
            AppendNumber(out, st.wMinute, two);
            break;
        case u's':
            AppendNumber(out, st.wSecond, two);
            break;
        case u't':
            out += std::u16string(st.wHour < 12 ? u"AM" : u"PM").substr(0, two ? 2 : 1);
            break;
        }
    }
    return out;
}

std::u16string FormatDate(const std::vector<Item>& items, const SYSTEMTIME& st) {
    // Worked out from the date, so the caller's wDayOfWeek has no effect. The date must be valid,
    // as the month also indexes MONTH_NAMES.
    int dow = DayOfWeekFromDays(DaysFromCivil(st.wYear, st.wMonth, st.wDay));
    std::u16string out;
    for (const Item& it : items) {
        switch (it.letter) {
        case 0:
            out += it.text;
            break;
        case u'd':
            // One or two letters give a number and three a short name. For longer runs 99 exceeds
            // the length of every name, so the whole name is taken.
            if (it.count <= 2)
                AppendNumber(out, st.wDay, it.count == 2);
            else
                out += std::u16string(DAY_NAMES[dow]).substr(0, it.count == 3 ? 3 : 99);
            break;
        case u'M':
            if (it.count <= 2)
                AppendNumber(out, st.wMonth, it.count == 2);
            else
                out += std::u16string(MONTH_NAMES[st.wMonth - 1]).substr(0, it.count == 3 ? 3 : 99);
            break;
        case u'y':
            // 2009 gives 9 for y, 09 for yy and 2009 for three or more letters.
            if (it.count <= 2)
                AppendNumber(out, st.wYear % 100, it.count == 2);
            else
                AppendNumber(out, st.wYear, false);
            break;
        }
    }
    return out;
}

int Deliver(const std::u16string& text, LPWSTR out, int cchOut) {
    int needed = int(text.size()) + 1;
    if (cchOut == 0) return needed;
    // Tested before the copy so that a small buffer stays untouched: "14:07" needs 6, and 5 fails.
    if (needed > cchOut) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    text.copy(out, text.size());
    out[text.size()] = 0;
    return needed;
}

int InvalidParameter() {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
}

} // namespace

int GetTimeFormatW(LCID, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR out,
                   int cchOut) {
    if (cchOut < 0 || (cchOut > 0 && !out)) return InvalidParameter();
    SYSTEMTIME now;
    if (!time) {
        GetLocalTime(&now);
        time = &now;
    }
    // Only the time fields are checked, since the date part is not used for the text.
    if (!IsValidTimeOfDay(*time)) return InvalidParameter();
    std::vector<Item> items = Parse(format ? format : USER_TIME_FORMAT, u"hHmst");
    ApplyTimeFlags(items, flags);
    return Deliver(FormatTime(items, *time), out, cchOut);
}

int GetDateFormatW(LCID, DWORD flags, const SYSTEMTIME* date, LPCWSTR format, LPWSTR out,
                   int cchOut) {
    if (cchOut < 0 || (cchOut > 0 && !out)) return InvalidParameter();
    DWORD kind = flags & (DATE_SHORTDATE | DATE_LONGDATE);
    // A date flag chooses among the user's pictures, so it is refused beside a given one.
    if (kind == (DATE_SHORTDATE | DATE_LONGDATE) || (format && kind)) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    SYSTEMTIME now;
    if (!date) {
        GetLocalTime(&now);
        date = &now;
    }
    if (!IsValidDate(*date)) return InvalidParameter();
    if (!format) format = kind == DATE_LONGDATE ? USER_LONG_DATE_FORMAT : USER_SHORT_DATE_FORMAT;
    return Deliver(FormatDate(Parse(format, u"dMy"), *date), out, cchOut);
}
