// The screen area of the phone: the shared screen memory and its state block, the
// orientation, and the routing of pen and keys. For the device's other areas.
#pragma once

#include "screen/screen_page.h"

#include <cstdint>

// The device's mapping of run/screen (null before the phone has started).
ScreenPage* DeviceScreenPage();
// The user-view size at the current orientation (the profile's size before start).
void DeviceScreenUserSize(int32_t& width, int32_t& height);

// ---- Inside the area. ----
// Turns the screen as the harness does; false for an unknown orientation code.
bool ScreenDeviceRotate(uint32_t orientation);
// A pen action at user-view coordinates; the window it went to (0: none).
uint32_t ScreenDeviceTouch(uint32_t action, int32_t x, int32_t y);
// A hardware key; where it went (KeyRoute) and to which window.
uint32_t ScreenDeviceKey(uint32_t vk, bool down, uint32_t* hwnd);

// The windows area's side of the screen (screen_windows.cpp).
bool ScreenWindowRect(uint32_t hwnd, int32_t& left, int32_t& top, int32_t& right, int32_t& bottom);
// Resizes every top-level window that covered the old screen to the new one, telling
// each with WM_WINDOWPOSCHANGED and then (when its size changed) WM_SIZE.
void ScreenResizeFullScreenWindows(int32_t old_w, int32_t old_h, int32_t new_w, int32_t new_h);
void ScreenBroadcast(uint32_t msg, uint64_t wparam, int64_t lparam);
