// The value labels of the rows that show a text, the setters and pickers behind them,
// and the refreshes of the five paths the browser writes.
#pragma once

#include "base/types.h"

// Setters: the value from the option index, then the label.
void SelectShowWeather(int index);
void SelectDisplayMode(int index);
void SelectTextSize(int index);
void SelectAlignAppointment(int index);
void SelectSliderPosition(int index);
void SelectPasswordTime(int index);

// Pickers: an option index, or 99 to find the stored text (a text matching no preset
// becomes this setting's custom last option); the index chosen.
int SelectClockPath(int index);
int SelectClock2Path(int index);
int SelectDateFormat(int index);
int SelectTimeFormat(int index);
int SelectTime2Format(int index);
int SelectAppointmentTimeFormat(int index);
int SelectAppointmentDateFormat(int index);
// The text a picker offers at index for its setting: the shared preset, or in the last
// slot the setting's own custom text when it matched none.
const WCHAR* PickerPreset(int picker, int index);

void RefreshWallpaperLabel();
void RefreshWallpaperLLabel();
void RefreshLockSoundItem();
void RefreshUnlockSoundItem();
void RefreshUnlockRunExeItem();

void UpdateGifItems();
void UpdateTimeSamples();
void UpdateDateSample();
void UpdateSleepTimerLabel();
// The sleep label's text for a time left in 100 ns units ("" when none is left).
void FormatSleepLeft(long long left, WCHAR* out, size_t chars);
