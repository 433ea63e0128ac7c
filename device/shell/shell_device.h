// The shell area's side of the keys, for the key router (device/screen).
#pragma once

#include <cstdint>

// A key a program made (keybd_event): its journal line.
void ShellKeyInjected(uint32_t pid, uint32_t vk, bool down);
// The router gave the window a key-down.
void ShellKeyRouted(uint32_t hwnd, uint32_t vk);
