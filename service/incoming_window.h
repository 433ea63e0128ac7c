// The phone's own incoming-call dialog: found, hidden while the lock screen shows the
// caller, and answered through its soft-key bar or the phone keys.
#pragma once

#include "base/types.h"

constexpr int INCOMING_TITLE_COUNT = 48;
extern const LPCWSTR IncomingTitles[INCOMING_TITLE_COUNT];

bool FindCallDialog();
DWORD IsPhoneSkinEnabled();
HWND FindIncomingWindowTitle();
void FindSoftKeyBar(HWND window);
void FindSkinWindow();
bool SubclassSkinWindow(HWND window);
LRESULT CALLBACK SkinnedIncomingWndProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
bool SubclassIncomingWindow(HWND window);
LRESULT CALLBACK IncomingWndProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
void SoftKeyCommand(WPARAM command);
// Kept windows that no longer exist (the phone program restarted) are forgotten, with
// their subclass records, so that the next use looks them up again.
void ForgetGonePhoneWindows();
