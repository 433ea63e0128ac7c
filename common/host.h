// What the library reads of the program that links it. veyra, VeyraSettings and VeyraC
// each fill this record once at start-up with pointers to their own globals, so the
// library always sees the current values (the screen size swaps on a rotation).
#pragma once

#include "base/types.h"

struct LogFile;

struct CommonHost {
    const BYTE* debug_on = nullptr; // the program's DebugOn; none counts as off
    LogFile* log = nullptr;         // where WriteLog writes; none: nothing is written
    // The program's own line writer (the settings program and the browser format their
    // lines differently); none: WriteLogLine.
    void (*write_line)(LogFile& log, LPCWSTR text) = nullptr;
    // WriteLog writes only while debug_on is set (the lock screen); otherwise its callers
    // decide. The closing "quit" is written either way.
    bool debug_lines_only = false;
    // The program's logical screen size and orientations, for RemapTouchPoint/RemapArrowKey.
    const LONG* screen_width = nullptr;
    const LONG* screen_height = nullptr;
    const BYTE* device_orientation = nullptr;
    const BYTE* draw_orientation = nullptr;
};

extern CommonHost g_common_host;

// The host's debug flag (false while the program has not set one).
bool HostDebugOn();
