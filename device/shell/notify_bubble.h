// The shell's notification bubble ("WinCENotify"): it pops up for an arrival or a
// reminder and goes on the owner's dismissal.
#pragma once

#include <cstdint>

// Shows the bubble for an item of a kind ("reminder", "sms", "mms", "email"). dismissed,
// when given, runs when the bubble is dismissed while it still shows that item.
void ShellBubblePop(const char* kind, uint32_t item, void (*dismissed)(uint32_t item) = nullptr);
// Hides the bubble when it shows that item.
void ShellBubbleClose(uint32_t item);
