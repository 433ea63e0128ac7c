// What the power areas of the phone share: the history of `devicectl power`, the
// unattended holds, and the broadcasts of the power information.
#pragma once

#include <cstdint>
#include <string>

// One line "TICK TEXT" of the power history.
void PowerRecord(const std::string& text);
// Programs holding unattended mode, all holds together.
uint32_t PowerUnattendedHolds();
// The last hold was let go (the manager suspends an unattended phone a little later).
void PowerHoldsReleased();
// A program asked for a power state (SetSystemPowerState).
void PowerStateRequested(uint32_t flags, const std::string& module);
// The battery or the external power changed: a broadcast of the power information.
void PowerBroadcastInfo(uint32_t ac, uint32_t percent);
// A notification came due (or a message arrived: cause "message"): a suspended phone
// wakes into unattended mode for it.
void PowerWakeForNotification(const char* cause = "notification");
// A call rings: the phone comes on from any state, as for the user, idle times restarted.
void PowerWakeForCall();
// A key or touch of the user: the idle times restart, a dim or dark display comes on.
void PowerUserInput();
// The power key was pressed and let go (a short press): as `devicectl power button`.
void PowerButtonPressed();
// Suspended, resuming or unattended: only the power key gets through to the phone.
bool PowerInputAsleep();
// SystemIdleTimerReset: only the suspend countdown restarts.
void PowerIdleTimerReset();
// The external power line (0, 1, 255), for the idle times of the power source.
uint32_t PowerAcLine();
// "battery B D S" and "ac B D S" lines.
std::string PowerTimeoutsReport();
// A program switched the display panel on or off (the display escape): no broadcast.
void PowerPanelSwitched(bool on);
// How the screen looks to the user now. Published for the viewer's thread, so it may be
// asked from any thread.
enum ScreenShade { SHADE_LIT, SHADE_DIM, SHADE_DARK };
ScreenShade PowerScreenShade();
// The manager's state for `devicectl power`: "state NAME 0xFLAGS display ..." lines.
std::string PowerManagerReport();
