// The next appointments under the clock and date: two rendered lines per appointment of
// the service's cache, the subject in bold and the time range with the place under it.
#pragma once

#include "base/types.h"
#include "oleaut/variant_time.h"
#include "time/time.h"

struct LockGlobals;

struct AppointmentFlags {
    bool all_day = false, tomorrow = false, past = false;
};

// Rebuilds every appointment image (ShowAppointment of them) and restarts their fade.
void GetAP(LockGlobals& g);
// Entry n of AppointmentTimeImages; days are OLE dates of local time.
AppointmentFlags BuildAppointmentLine(LockGlobals& g, int n, HFONT regular, HFONT regular_italic,
                                      DATE today, DATE now, DATE tomorrow, DATE day_after);
// Entry n of AppointmentSubjectImages.
void BuildAppointmentSubject(LockGlobals& g, int n, HFONT font, bool all_day, bool tomorrow);
// The date of a FILETIME of local time by AppointmentDateFormat (or the short date).
void FormatAppointmentDate(const LockGlobals& g, const FILETIME& time, WCHAR* out, size_t size);
// The width the lines are laid out in.
LONG GetAppointmentLineWidth(const LockGlobals& g);
