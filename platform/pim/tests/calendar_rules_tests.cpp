// The calendar's rules without a phone: the restriction grammar and the occurrences of
// recurring appointments.
#include "oleaut/variant_time.h"
#include "pim/calendar_rules.h"
#include "pim/pim.h"

#include <gtest/gtest.h>

#include <string>

namespace {

double Date(int y, int m, int d, int h = 0, int mi = 0) {
    SYSTEMTIME st{};
    st.wYear = (WORD)y;
    st.wMonth = (WORD)m;
    st.wDay = (WORD)d;
    st.wHour = (WORD)h;
    st.wMinute = (WORD)mi;
    DATE v = 0;
    EXPECT_TRUE(SystemTimeToVariantTime(&st, &v));
    return v;
}

std::string Narrow(const char16_t* s) {
    return std::string(s, s + std::char_traits<char16_t>::length(s));
}

TEST(CalendarRules, TheRestrictionGrammar) {
    struct Case {
        const char16_t* text;
        bool tasks, ok;
        size_t clauses;
    } cases[] = {
        {u"[End] > 46093", false, true, 1},
        {u"[Complete] = FALSE", true, true, 1},
        {u"[Complete] = FALSE AND [DueDate] = 46094", true, true, 2},
        {u"[Start] >= 46093.5 AND [AllDayEvent] <> TRUE", false, true, 2},
        {u"[End] > <46093 ", false, false, 0},   // the garbled form
        {u"[Finish] > 46093", false, false, 0},  // unknown field
        {u"[DueDate] = 46094", false, false, 0}, // a task field on the calendar
        {u"[Start] > TRUE", false, false, 0},    // a word for a date
        {u"[Complete] = 0", true, false, 0},     // a number for a flag
        {u"[End] >46093", false, false, 0},      // the value must stand apart
        {u"[End] > 46093 OR [End] < 1", false, false, 0},
        {u"", false, false, 0},
    };
    for (const Case& c : cases) {
        std::vector<PimClause> clauses;
        EXPECT_EQ(ParseRestriction(c.text, c.tasks, &clauses), c.ok) << Narrow(c.text);
        if (c.ok) {
            EXPECT_EQ(clauses.size(), c.clauses) << Narrow(c.text);
        }
    }
    std::vector<PimClause> clauses;
    ASSERT_TRUE(ParseRestriction(u"[Complete] = FALSE AND [DueDate] = 46094", true, &clauses));
    PimWireTask due{1, 46094, 0, 1, u"a"}, done{2, 46094, 1, 1, u"b"}, later{3, 46095, 0, 1, u"c"};
    EXPECT_TRUE(TaskMatches(clauses, due));
    EXPECT_FALSE(TaskMatches(clauses, done));
    EXPECT_FALSE(TaskMatches(clauses, later));
    ASSERT_TRUE(ParseRestriction(u"[End] > 46093 AND [Start] >= 46000", false, &clauses));
    EXPECT_EQ(RestrictionLowerBound(clauses, 1), 46093);
}

PimWireAppointment Master(int32_t recur, double start, double end, double until = 0) {
    PimWireAppointment a;
    a.oid = 7;
    a.recur = recur;
    a.start = a.pattern_start = start;
    a.end = end;
    a.until = until;
    a.subject.assign(1, u's');
    return a;
}

TEST(CalendarRules, OccurrencesByPattern) {
    const double from = Date(2026, 3, 12);
    // A yearly birthday from 2015: this year's is the first that ends after from.
    auto birthday =
        ExpandOccurrences({Master(PIM_RECUR_YEARLY, Date(2015, 3, 13), Date(2015, 3, 14))}, from);
    ASSERT_EQ(birthday.size(), 2u) << "this year's and next year's within 400 days";
    EXPECT_EQ(birthday[0].start, Date(2026, 3, 13));
    EXPECT_EQ(birthday[0].end, Date(2026, 3, 14));
    EXPECT_EQ(birthday[0].pattern_start, Date(2015, 3, 13)) << "the master's pattern";

    // Monthly on the 31st: months without one have no occurrence.
    auto monthly = ExpandOccurrences(
        {Master(PIM_RECUR_MONTHLY, Date(2026, 1, 31, 9), Date(2026, 1, 31, 10))}, Date(2026, 1, 1));
    ASSERT_GE(monthly.size(), 3u);
    EXPECT_EQ(monthly[1].start, Date(2026, 3, 31, 9));
    EXPECT_EQ(monthly[2].start, Date(2026, 5, 31, 9));

    // Daily since long ago: stepped to from at once, up to the horizon.
    auto daily = ExpandOccurrences(
        {Master(PIM_RECUR_DAILY, Date(2000, 1, 1, 8), Date(2000, 1, 1, 9))}, from);
    EXPECT_EQ(daily.size(), 400u);
    EXPECT_EQ(daily[0].start, Date(2026, 3, 12, 8));
    auto until = ExpandOccurrences(
        {Master(PIM_RECUR_WEEKLY, Date(2026, 3, 2, 8), Date(2026, 3, 2, 9), Date(2026, 3, 30))},
        from);
    ASSERT_EQ(until.size(), 3u) << "the 16th, 23rd and 30th";
    EXPECT_EQ(until.back().start, Date(2026, 3, 30, 8));

    EXPECT_EQ(ExpandOccurrences({Master(PIM_RECUR_NONE, Date(2020, 1, 1), Date(2020, 1, 2))}, from)
                  .size(),
              1u)
        << "single ones stay as they are";
}

} // namespace
