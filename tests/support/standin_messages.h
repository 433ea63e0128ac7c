// The test messages of the programs' stand-ins: each makes its stand-in do what a user
// of the real program would.
#pragma once

#include "protocol/protocol.h"

// The lock screen's stand-in: unlock as a slide of the knob would; a key.
constexpr UINT STANDIN_UNLOCK = PROTOCOL_BASE + 0x200;
constexpr UINT STANDIN_KEY = PROTOCOL_BASE + 0x201;
// The browser's stand-in: a choice.
constexpr UINT STANDIN_CHOICE = PROTOCOL_BASE + 0x202;
// The settings program's stand-in: ask the browser for a browse request (wParam).
constexpr UINT STANDIN_BROWSE_REQUEST = PROTOCOL_BASE + 0x203;
