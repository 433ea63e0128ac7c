// The placeholders of service_later.h. They keep the service's flow intact: the two
// worker threads wait for their stop events so that start-up and exit run as they will.
#include "service_later.h"

#include "service_globals.h"
#include "service_platform.h"


LONG InitializeTapi() {
    return 0;
}
void ShutdownTapi() {}
void CurrentLineClose() {}
bool MakePhoneCall(LPCWSTR) {
    return false;
}
DWORD IsOnHold() {
    return 0;
}
DWORD IsInCall() {
    return 0;
}
DWORD IsPhoneBusy() {
    return 0;
}
void UnknownCallerFallback() {}

void ReadPhoneTitle() {}
void DefaultIncomingText() {}
HWND FindIncomingWindowByText() {
    return 0;
}
void HideIncomingWindow() {}
void SendPhoneKey(WPARAM) {}
void EndCallerKey(WPARAM) {}
void RestoreIncomingWindow() {}
void RestoreSkinnedIncomingWindow() {}

void LoadSimPhonebook() {}
void CloseSimPhonebook() {}

void SetKeyboardHook(bool) {}
void InCallLockStart() {}

void PlayDtmfTone(WPARAM) {}

bool LoadRadioFunctions() {
    return false;
}
void FreeRadioFunctions() {}
int SetRadioState(DWORD, DWORD) {
    return -1;
}
void SwapLongSend() {}
void RestoreLongSend() {}
void DeviceOff() {}
