// The calendar's rules, the same in the phone and in the layer: the occurrences of a
// recurring appointment, and restrictions on items.
#pragma once

#include "pim/pim_ops.h"

#include <string_view>
#include <vector>

// How far after the restriction's lower bound occurrences are made, and how many at most
// per appointment: an endless pattern must not make an endless collection.
constexpr double kOccurrenceHorizonDays = 400;
constexpr size_t kMaxOccurrences = 1000;

// The appointments with every recurring one replaced by its occurrences that end after
// from and start before from + the horizon, in the masters' order (each occurrence
// carries its own start and end and the master's texts, pattern and id).
std::vector<PimWireAppointment> ExpandOccurrences(const std::vector<PimWireAppointment>& masters,
                                                  double from);

enum PimField : int {
    PimFieldStart,
    PimFieldEnd,
    PimFieldAllDay,
    PimFieldDueDate,
    PimFieldComplete
};
enum PimOp : int { PimEq, PimNe, PimLt, PimLe, PimGt, PimGe };

struct PimClause {
    PimField field;
    PimOp op;
    double value; // a date, or 1 and 0 for TRUE and FALSE
};

// Parses "[Field] OP VALUE" clauses joined by " AND " for the calendar (tasks false) or the
// tasks; false for anything else.
bool ParseRestriction(std::u16string_view text, bool tasks, std::vector<PimClause>* clauses);
bool AppointmentMatches(const std::vector<PimClause>& clauses, const PimWireAppointment& a);
bool TaskMatches(const std::vector<PimClause>& clauses, const PimWireTask& t);
// The largest lower bound of Start or End in the clauses, or fallback.
double RestrictionLowerBound(const std::vector<PimClause>& clauses, double fallback);
