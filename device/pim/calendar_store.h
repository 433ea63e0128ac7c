// What the phone's other pim parts (reminders) read of the calendar and tasks.
#pragma once

#include "pim/pim_ops.h"

#include <string>
#include <vector>

// The phone's local now as an OLE date.
double PimLocalNow();
std::vector<PimWireAppointment> PimAppointments();
std::vector<PimWireTask> PimTasks();
bool PimFindAppointment(uint32_t oid, PimWireAppointment* out);
bool PimFindTask(uint32_t oid, PimWireTask* out);
// Lines of `devicectl reminder list`.
std::string PimReminderReport();
