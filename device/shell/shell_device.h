// The shell area's side of the keys, for the key router (device/screen).
#pragma once

#include <cstdint>

// A key a program made (keybd_event): its journal line.
void ShellKeyInjected(uint32_t pid, uint32_t vk, bool down);
// The router gave the window a key-down.
void ShellKeyRouted(uint32_t hwnd, uint32_t vk);
// A key the shell keeps (soft keys, Talk, End): the soft keys go to the bar of the
// foreground window's program, Talk and End to the phone program's window in front.
void ShellKeyKept(uint32_t vk, bool down);
