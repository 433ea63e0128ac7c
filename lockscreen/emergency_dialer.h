// The emergency dialer opened from the password pad: only numbers of the phone's
// emergency list are dialled, through the service; its reports change the status.
#pragma once

#include "base/types.h"

struct LockGlobals;

constexpr size_t EMERGENCY_LIST_CHARS = 1024;
constexpr size_t DIAL_NUMBER_MAX = 49;

void PadToDialer(LockGlobals& g);
void BuildEmergencyDialer(LockGlobals& g);
void RestorePadFromDialer(LockGlobals& g);
void DialerToPad(LockGlobals& g);
void DialerKeyPress(LockGlobals& g, int code);
void DialerBackspace(LockGlobals& g, bool clear_all);
void RenderDialNumber(LockGlobals& g);
void RenderDialerStatus(LockGlobals& g, LPCWSTR text);
// Whether number is an entry of the list (texts each closed by a terminator, the list by
// an empty text); the walk never passes list_chars.
bool IsListedNumber(LPCWSTR number, const WCHAR* list, size_t list_chars);
bool IsEmergencyNumber(LockGlobals& g);
void DialEmergencyNumber(LockGlobals& g);
void HangUpEmergencyCall(LockGlobals& g);
void LoadWideButton(LockGlobals& g, LPCWSTR name);
void DrawEmergencyDialer(LockGlobals& g, LONG base_x, LONG offset, BYTE alpha);
// "%02d:%02d", or "%02d:%02d:%02d" from one hour on.
void FormatDuration(DWORD seconds, WCHAR* out, size_t out_chars);
// A key's tone: the character to the phone program while connected, else WM_PlayDtmf.
int DialerKeyTone(LockGlobals& g, int tone);
WCHAR DtmfCharacter(int key);

// The service's reports while the dialer shows.
void DialerCallDialing(LockGlobals& g);
void DialerCallConnected(LockGlobals& g);
void DialerCallDisconnected(LockGlobals& g); // the end state only
void DialerCallBusy(LockGlobals& g);
void EmergencyTimerTick(LockGlobals& g);

// The dialer's own buttons under the pen; true when one took the press or release.
bool DialerPenDown(LockGlobals& g);
bool DialerPenUp(LockGlobals& g);
void DialerHardwareKey(LockGlobals& g, UINT key);
