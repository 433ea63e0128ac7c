// The caller screen's, the volume overlay's and the power-off screen's own state beside
// the shared records of LockGlobals.
#pragma once

#include "base/types.h"
#include "common/image.h"

// The result of the platform's volume calls: 0 done, as the platform counts (not the
// suite's 1 = done).
enum class PlatformResult : DWORD { Done = 0 };

inline bool IsDone(PlatformResult r) {
    return r == PlatformResult::Done;
}

struct CallState {
    // The caller screen.
    BYTE CallerPictureLoaded = 0; // the caller picture is the contact's own
    LONG CallerCurtainY = 0;
    Image CallerTopCurtainImage;
    Image EndAnswerLabelImage, AnswerLabelImage; // the waiting call's labels
    HWND ElapsedTimeWindow = 0;                  // the call window's elapsed-time control
    BYTE SavedAppointmentLines = 0;

    // The lock screen hidden for a call while the phone counts as locked; it comes back
    // once no call has been in progress for a while.
    BYTE HiddenForCall = 0;
    DWORD NoCallSinceTick = 0; // 0: a call was in progress at the last check
    BYTE NoCallSeen = 0;

    // The volume overlay.
    HANDLE PhoneDevice = 0, PhoneApp = 0;
    DWORD HookDevice = 1; // 1 handset, 2 speaker, 4 headset
    BYTE VibratePressed = 0, SilentPressed = 0, VolumeChanged = 0, RingBarTouched = 0;
    DWORD PreviewRestoreVolume = 0; // the wave volume to put back after the ring preview
    DWORD PreviewVolume = 0;        // the preview's own
    BYTE PreviewPending = 0;

    // The power-off screen.
    Image CancelImage, CancelLabelImage; // buttonG.png and "s_Cancel="
    LONG CancelButtonWidth = 0, CancelButtonY = 0;
};
