// The settings window's own numbers: its timers, and the messages of its registry
// watches, which mean other things in the lock screen and the service.
#pragma once

#include "base/types.h"
#include "protocol/protocol.h"

enum SettingsTimer : UINT {
    SettingsTimerTick = 1029,
    SettingsTimerQuit = 1030,
    SettingsTimerClock = 1031,
    SettingsTimerStarting = 1032,
    SettingsTimerHighlight = 1034,
    SettingsTimerTaskBar = 1035,
    SettingsTimerSaveDone = 1036,
    SettingsTimerLoadDone = 1037,
    SettingsTimerKeepAwake = 1038,
};

// Posted by the program's own registry watches.
constexpr UINT WM_WatchLockSound = PROTOCOL_BASE + 0x28;
constexpr UINT WM_WatchUnlockSound = PROTOCOL_BASE + 0x29;
constexpr UINT WM_WatchWallpaper = PROTOCOL_BASE + 0x2A;
constexpr UINT WM_WatchWallpaperL = PROTOCOL_BASE + 0x2B;
constexpr UINT WM_WatchUnlockRunEXE = PROTOCOL_BASE + 0x2D;
// Posted to itself on WM_SETFOCUS: a browser answer posted before the focus came back is
// read first, then the outstanding request is dropped.
constexpr UINT WM_ClearBrowseRequest = PROTOCOL_BASE + 0x300;
