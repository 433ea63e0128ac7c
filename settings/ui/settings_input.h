// The settings window's pen and key steps: drag bookkeeping, the glide decision, and every
// touch and key to the page in force.
#pragma once

#include "base/types.h"

constexpr UINT VK_TALK_KEY = 0x72;  // VK_F3
constexpr UINT VK_END_KEY = 0x73;   // VK_F4
constexpr UINT VK_START_KEY = 0x5B; // VK_LWIN
constexpr UINT VK_UP_KEY = 0x26;
constexpr UINT VK_DOWN_KEY = 0x28;
constexpr UINT VK_PROCESS_KEY = 0xE5; // a key the input method took first

void SettingsPenDown(LONG x, LONG y, WPARAM flags);
void SettingsPenMove(LONG x, LONG y);
void SettingsPenUp(LONG x, LONG y);
void SettingsKeyDown(WPARAM key);
void SettingsKeyUp(WPARAM key);
