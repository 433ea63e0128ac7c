// The caller and dialing screens, the in-call and last-call panel texts, the ringer and
// in-call volume overlay, the power-off screen, the busy-SMS prompt and the system lock
// pulse of every press.
#pragma once

#include "base/types.h"
#include "call_state.h"

struct LockGlobals;

// ---- Phone numbers ----
constexpr size_t CALLER_TEXT_CHARS = 260;
// More than 3 characters, every code in 32..63.
bool IsPlainNumber(LPCWSTR text);
// "+P (abc) def-ghij" for ten digits or the prefix and ten digits; false (the number as it
// came) otherwise. capacity counts the terminator.
bool FormatCanonicalNumber(LPWSTR number, size_t capacity, DWORD prefix);
// A call window's caller text split at its first CR LF into the name (or number) and the
// number; a later CR LF is dropped. Both are cut to their capacity.
void SplitCallerText(LPCWSTR text, LPWSTR line1, size_t line1_chars, LPWSTR line2,
                     size_t line2_chars);

// ---- The caller screen ----
void RunIncomingCaller(LockGlobals& g);
void RunDialingScreen(LockGlobals& g, HWND call_window);
void AwakeCallerID(LockGlobals& g);
void StartCallerScreen(LockGlobals& g);
void HideCallWindows(LockGlobals& g);
void LoadCallerButtons(LockGlobals& g);
void LoadDialButton(LockGlobals& g);
void LoadFallbackCallerPicture(LockGlobals& g, LPCWSTR name);
void CallerAnimation(LockGlobals& g);
void EndCallerAnimation(LockGlobals& g);
void EndCaller(LockGlobals& g, WPARAM stay_locked);
void IgnoreCall(LockGlobals& g, WPARAM key);
void UpdateIncomingCaller(LockGlobals& g);
void UpdateIncomingProperty(LockGlobals& g);
void DrawCallerScreen(LockGlobals& g, BYTE content_alpha);
void DrawCallerBackground(LockGlobals& g, BYTE alpha);
// HKLM "System\State\Phone" "Active Call Count" above 0.
bool IsCallInProgress();
// The check of CALL_END_TIMER while the lock screen is hidden for a call.
void CallEndCheck(LockGlobals& g);
// Stops the wait for the end of a call (the lock screen is in front again, or unlocked).
void ClearHiddenForCall(LockGlobals& g);

// ---- The in-call and last-call panel ----
bool FindElapsedTimeWindow(LockGlobals& g, HWND call_window);
void RenderCallTime(LockGlobals& g);
void SetLastCallTitle(LockGlobals& g, LPCWSTR title);
void CallerNumberChanged(LockGlobals& g); // "Caller Number" into the panel
void CallerNameChanged(LockGlobals& g);   // "Caller Name" into the panel
void UpdateInCallPanel(LockGlobals& g, HWND call_window);
void UpdateLastCallPanel(LockGlobals& g, HWND call_window);

// ---- The volume overlay ----
void OpenVolumeOverlay(LockGlobals& g);
void DrawRingerVolume(LockGlobals& g, BYTE content_alpha);
void DrawInCallVolume(LockGlobals& g, BYTE content_alpha);
// One 15-step bar from VolumeTop down; its bottom y.
LONG DrawVolumeBar(LockGlobals& g, LONG x, int level);
// The source rows of a bar for level 0..15, top down: each piece a source row (0 empty, 1
// and 2 the cap, 3 filled) and a count of steps.
struct BarPiece {
    int row, steps;
};
int VolumeBarPieces(int level, BarPiece* pieces); // at most 4 pieces
bool OpenPhoneDevice(LockGlobals& g);
void ClosePhoneDevice(LockGlobals& g);
DWORD GetInCallVolume(LockGlobals& g);
void SetInCallVolume(LockGlobals& g, DWORD volume);
void InCallVolumeDown(LockGlobals& g, DWORD volume, DWORD step);
void InCallVolumeUp(LockGlobals& g, DWORD volume, DWORD step);
// The wave volume as the overlay reads it: high word OR low word.
DWORD ReadWaveVolume();
DWORD ReadRingLevel(); // InitVol
PlatformResult SetSystemVolume(LockGlobals& g, DWORD volume);
PlatformResult SetRingVolume(LockGlobals& g, DWORD level);
void SetSystemVolumeLinked(LockGlobals& g, DWORD volume);
void SetRingLevelLinked(LockGlobals& g, DWORD level);
// The ring level that follows a system volume under the linked mode.
DWORD LinkedRingLevel(DWORD volume);
void SystemVolumeDown(LockGlobals& g, DWORD volume, DWORD step);
void SystemVolumeUp(LockGlobals& g, DWORD volume, DWORD step);
void ToggleVibrate(LockGlobals& g);
void ToggleSilent(LockGlobals& g);
void SetSoundOn(LockGlobals& g);
void PlayRingPreview(LockGlobals& g);
// RING_PREVIEW_TIMER: the volume from before the preview back, while it is still the
// preview's.
void EndRingPreview(LockGlobals& g);
void WriteShellVolume(DWORD kind, DWORD value);
void RingerPenDown(LockGlobals& g);
void RingerPenMove(LockGlobals& g, LONG x, LONG y);
void InCallPenDown(LockGlobals& g);
void InCallPenMove(LockGlobals& g, LONG x, LONG y);
void VolumePenUp(LockGlobals& g);
void VolumeKeyDown(LockGlobals& g, UINT key);

// ---- The power-off screen ----
void ShowPowerOffScreen(LockGlobals& g);
void AnimateShutDown(LockGlobals& g, bool fade, int direction);
void DrawPowerOffScreen(LockGlobals& g, BYTE content_alpha);
void FreePowerOffImages(LockGlobals& g);
bool PowerOffCancelHit(const LockGlobals& g);
void PowerOffPenUp(LockGlobals& g);

// ---- The busy-SMS prompt ----
void ShowBusySmsPrompt(LockGlobals& g, bool over_app);
void UnloadBusySmsPrompt(LockGlobals& g, bool reload_wallpaper);
// Send ([0]) or Cancel ([1]) under the pen: 0, 1, or -1.
int BusySmsButtonAt(const LockGlobals& g);
void BusySmsPenDown(LockGlobals& g);
void BusySmsPenUp(LockGlobals& g);

// ---- Input of these screens ----
void CallerPenDown(LockGlobals& g);
void CallerButtonRelease(LockGlobals& g);
void CallerKeyDown(LockGlobals& g, UINT key);
void CallerKeyReleased(LockGlobals& g, UINT key);

// ---- Every press ----
void PulseSystemLock(LockGlobals& g);
