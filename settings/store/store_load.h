// Loading the settings at start, and the rule that hides the soft keys.
#pragma once

// Fills g_values from the settings key; on a first run (no key) shows the two notices,
// sets the text defaults and reads and writes nothing.
void LoadStoredSettings();
// With NoSoftKey: DpadOn 1, Slide2Answer 0, Slide2End 0.
void ApplyNoSoftKeyRule();
