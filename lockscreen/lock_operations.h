// The lock screen's screens, panels and launchers in one include, for the window
// procedure, the timers, start-up and the input that call them.
#pragma once

#include "appointments.h"
#include "call_screens.h"
#include "detail_panels.h"
#include "lock_content.h"
#include "music_controls.h"
#include "unlock_launchers.h"
#include "weather.h"
