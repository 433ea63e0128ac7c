// The phone program "cprog.exe": the phone's own windows for calls, which the suite
// finds, hides and drives.
#pragma once

#include <cstdint>

// The calls changed: the program shows, hides and fills its windows to match.
void PhoneProgramCallsChanged();
// The user answers or ignores the ringing call on the program; false when none rings.
bool PhoneProgramAnswer();
bool PhoneProgramIgnore();
