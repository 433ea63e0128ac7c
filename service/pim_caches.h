// The calendar and task caches the lock screen reads ("Appointments", "Tasks" under the
// settings key), the thread that rebuilds the first, and the store's logon they share
// with the caller-name lookup.
#pragma once

#include "pim/pim.h"

// Logs on with window as the owner of the store's reports; 0 (S_OK) when a logon exists
// already, else the failure (no logon then exists; the next caller tries again).
HRESULT PoomLogon(HWND window);
void PoomLogoff();
// Asks the store to report other programs' changes in a default folder to the logon
// window. E_FAIL without a logon, E_INVALIDARG for enable false.
HRESULT SubscribePimFolder(int folder, bool enable);

// On the appointment thread: the cache from scratch, stopping early on RequestAptStop.
void RebuildAppointments(int maximum, int days, bool all_day_wanted, bool today_past_wanted);
// For a yearly recurring appointment, this occurrence's year minus the pattern's; else 0.
DWORD YearsSinceFirst(IAppointment* appointment, DATE start);
// On the window thread: the open tasks (mode 2: due today), at most maximum.
void RebuildTasks(int maximum, int mode);

DWORD WINAPI AppointmentThread(LPVOID param);
void RequestAptStop();
bool IsAptRebuilding();
// Timer 1036's request for one rebuild.
void PulseAppointmentRefresh();
