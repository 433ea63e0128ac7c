// Occurrences by pattern and the restriction grammar.
#include "pim/calendar_rules.h"

#include "oleaut/variant_time.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// Works out the dates of recurring appointments and parses and applies restrictions, without
// keeping any state between calls. A restriction text becomes a list of clauses that must all
// hold. RestrictionLowerBound draws from them the date at which expansion begins,
// ExpandOccurrences turns each master into dated copies from there, and the match functions then
// test every copy against the same clauses. Dates are doubles counting days, so adding 1 moves one
// day and the fraction is the time of day.
bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

enum Step { StepOk, StepSkip, StepEnd };

// The start of the n-th occurrence after the pattern's first. A month or year without
// that day (the 31st, the 29th of February) has no occurrence: StepSkip.
Step NthStart(const PimWireAppointment& a, size_t n, double* start) {
    switch (a.recur) {
    case PIM_RECUR_DAILY:
        *start = a.pattern_start + (double)n;
        return StepOk;
    case PIM_RECUR_WEEKLY:
        *start = a.pattern_start + 7.0 * (double)n;
        return StepOk;
    case PIM_RECUR_MONTHLY:
    case PIM_RECUR_YEARLY: {
        SYSTEMTIME st{};
        if (!VariantTimeToSystemTime(a.pattern_start, &st)) return StepEnd;
        long months = a.recur == PIM_RECUR_MONTHLY ? (long)n : 12L * (long)n;
        // Months are counted from year 0 so that the year carries over by division. From 31
        // January 2023 with n = 1 the index is 2023 * 12 + 0 + 1 = 24277, giving year 2023 and
        // month 2; day 31 exceeds 28, so that month is skipped. Counting from the pattern's first
        // date each time keeps the 31st for March.
        long index = (long)st.wYear * 12 + (st.wMonth - 1) + months;
        long year = index / 12;
        if (year > 9999) return StepEnd;
        st.wYear = (WORD)year;
        st.wMonth = (WORD)(index % 12 + 1);
        if (st.wDay > DaysInMonth(st.wYear, st.wMonth)) return StepSkip;
        DATE d = 0;
        if (!SystemTimeToVariantTime(&st, &d)) return StepEnd;
        *start = d;
        return StepOk;
    }
    default:
        return StepEnd;
    }
}

// How many occurrences to pass over before from is near: daily and weekly patterns are
// stepped to it at once.
size_t FirstCandidate(const PimWireAppointment& a, double from, double duration) {
    double period = a.recur == PIM_RECUR_DAILY ? 1 : a.recur == PIM_RECUR_WEEKLY ? 7 : 0;
    if (period == 0) return 0;
    // Rounding down never passes a wanted occurrence. For a daily pattern from 100 lasting 0.5 and
    // from = 110.25, 9.75 becomes 9; that one ends at 109.5 and is dropped by the caller, and the
    // next, 110 to 110.5, is the first kept. A negative result means the pattern starts later, so
    // counting begins at 0.
    double skip = std::floor((from - duration - a.pattern_start) / period);
    return skip > 0 ? (size_t)skip : 0;
}

} // namespace

std::vector<PimWireAppointment> ExpandOccurrences(const std::vector<PimWireAppointment>& masters,
                                                  double from) {
    std::vector<PimWireAppointment> out;
    const double horizon = from + kOccurrenceHorizonDays;
    for (const PimWireAppointment& a : masters) {
        // Single appointments pass whatever their date; the clauses sort them out later.
        if (a.recur == PIM_RECUR_NONE) {
            out.push_back(a);
            continue;
        }
        const double duration = a.end - a.start;
        size_t made = 0;
        for (size_t n = FirstCandidate(a, from, duration); made < kMaxOccurrences; n++) {
            double start = 0;
            Step step = NthStart(a, n, &start);
            if (step == StepEnd) break;
            if (step == StepSkip) continue;
            // Starts only grow with n, so the first one too late ends the loop. until includes its
            // whole day: with until 45000 a start of 45000.75 is kept and 45001 stops. An until of
            // 0 means no end.
            if (start >= horizon || (a.until != 0 && start >= a.until + 1)) break;
            if (start + duration <= from) continue;
            PimWireAppointment o = a;
            o.start = start;
            o.end = start + duration;
            out.push_back(o);
            made++;
        }
    }
    return out;
}

namespace {

std::u16string_view Trim(std::u16string_view s) {
    while (!s.empty() && s.front() == u' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == u' ')
        s.remove_suffix(1);
    return s;
}

// Takes TRUE and FALSE in capitals only, or digits with an optional leading minus and one dot;
// "1e5" and "+3" are refused.
bool ParseValue(std::u16string_view s, double* value) {
    if (s == u"TRUE") {
        *value = 1;
        return true;
    }
    if (s == u"FALSE") {
        *value = 0;
        return true;
    }
    std::string ascii;
    bool digits = false, dot = false;
    for (size_t i = 0; i < s.size(); i++) {
        char16_t c = s[i];
        if (c == u'-' && i == 0) {
        } else if (c == u'.' && !dot) {
            dot = true;
        } else if (c >= u'0' && c <= u'9') {
            digits = true;
        } else {
            return false;
        }
        ascii += (char)c;
    }
    // Refuses an empty text, "-" and ".", which pass the loop without a digit.
    if (!digits) return false;
    *value = strtod(ascii.c_str(), nullptr);
    // A number too long for a double becomes infinity in strtod and is refused.
    return std::isfinite(*value);
}

bool ParseClause(std::u16string_view s, bool tasks, PimClause* c) {
    s = Trim(s);
    if (s.empty() || s[0] != u'[') return false;
    size_t close = s.find(u']');
    if (close == std::u16string_view::npos) return false;
    std::u16string_view field = s.substr(1, close - 1);
    if (!tasks && field == u"Start")
        c->field = PimFieldStart;
    else if (!tasks && field == u"End")
        c->field = PimFieldEnd;
    else if (!tasks && field == u"AllDayEvent")
        c->field = PimFieldAllDay;
    else if (tasks && field == u"DueDate")
        c->field = PimFieldDueDate;
    else if (tasks && field == u"Complete")
        c->field = PimFieldComplete;
    else
        return false;
    std::u16string_view rest = Trim(s.substr(close + 1));
    static const struct {
        const char16_t* text;
        PimOp op;
    } ops[] = {{u"<>", PimNe}, {u"<=", PimLe}, {u">=", PimGe},
               {u"=", PimEq},  {u"<", PimLt},  {u">", PimGt}};
    // The two-character operators come first: otherwise "<= 5" would match "<" and be refused for
    // the "=" right after it.
    for (const auto& o : ops) {
        std::u16string_view t = o.text;
        if (rest.substr(0, t.size()) == t) {
            std::u16string_view value = Trim(rest.substr(t.size()));
            if (value.size() == rest.size() - t.size()) return false; // the value must stand apart
            c->op = o.op;
            bool boolean = c->field == PimFieldAllDay || c->field == PimFieldComplete;
            if (!ParseValue(value, &c->value)) return false;
            bool is_word = value == u"TRUE" || value == u"FALSE";
            // Yes/no fields take only the words and dates only numbers, so "[AllDayEvent] = 1" and
            // "[Start] = TRUE" both fail.
            return boolean == is_word;
        }
    }
    return false;
}

bool Compare(double a, PimOp op, double b) {
    switch (op) {
    case PimEq:
        return a == b;
    case PimNe:
        return a != b;
    case PimLt:
        return a < b;
    case PimLe:
        return a <= b;
    case PimGt:
        return a > b;
    case PimGe:
        return a >= b;
    }
    return false;
}

} // namespace

bool ParseRestriction(std::u16string_view text, bool tasks, std::vector<PimClause>* clauses) {
    clauses->clear();
    std::u16string_view rest = Trim(text);
    if (rest.empty()) return false;
    for (;;) {
        // In the last clause and_at is npos, and substr then takes all that is left.
        size_t and_at = rest.find(u" AND ");
        PimClause c{};
        if (!ParseClause(rest.substr(0, and_at), tasks, &c)) return false;
        clauses->push_back(c);
        if (and_at == std::u16string_view::npos) return true;
        rest = rest.substr(and_at + 5);
    }
}

bool AppointmentMatches(const std::vector<PimClause>& clauses, const PimWireAppointment& a) {
    for (const PimClause& c : clauses) {
        double v = c.field == PimFieldStart ? a.start
                   : c.field == PimFieldEnd ? a.end
                                            : (a.all_day ? 1 : 0);
        if (!Compare(v, c.op, c.value)) return false;
    }
    return true;
}

bool TaskMatches(const std::vector<PimClause>& clauses, const PimWireTask& t) {
    for (const PimClause& c : clauses) {
        double v = c.field == PimFieldDueDate ? t.due : (t.complete ? 1 : 0);
        if (!Compare(v, c.op, c.value)) return false;
    }
    return true;
}

double RestrictionLowerBound(const std::vector<PimClause>& clauses, double fallback) {
    bool any = false;
    double bound = 0;
    for (const PimClause& c : clauses) {
        // Equality bounds from below too. As all clauses must hold, the largest bound wins:
        // "[Start] >= 45000 AND [End] > 45010" gives 45010. The any flag lets a negative first
        // bound replace the initial 0.
        if ((c.field == PimFieldStart || c.field == PimFieldEnd) &&
            (c.op == PimGt || c.op == PimGe || c.op == PimEq)) {
            if (!any || c.value > bound) bound = c.value;
            any = true;
        }
    }
    return any ? bound : fallback;
}
