// The one seam between the store and the settings pages: a table of functions the
// interface fills at start-up. The store never includes the interface's headers.
#pragma once

#include "base/types.h"

#include <string>
#include <vector>

// The setters and pickers ResetSettings calls.
enum class StorePicker {
    SelectPasswordTime,
    SelectAlignAppointment,
    SelectSliderPosition,
    SelectTextSize,
    SelectDisplayMode,
    SelectDateFormat,
    SelectTimeFormat,
    SelectClockPath,
    SelectTime2Format,
    SelectClock2Path,
    SelectAppointmentTimeFormat,
    SelectAppointmentDateFormat,
};

enum class StoreRefresh {
    RefreshWallpaperLabel,
    RefreshWallpaperLLabel,
    RefreshLockSoundItem,
    RefreshUnlockSoundItem,
    RefreshUnlockRunExeItem,
    UpdateSleepTimerLabel,
};

// The three text lines of the Theme page's overlay.
enum class ThemeTextLine { Status, File, Message };

// Index 99 of a picker: find the stored text among the presets (keeping it).
constexpr int PICKER_FIND_STORED = 99;

struct StoreUi {
    // The page item of a value by its schema name; false when the pages have none.
    bool (*get_item)(LPCWSTR name, int* value);
    void (*set_item)(LPCWSTR name, int value);
    // Sets the value from the index, redraws its label; the index the item keeps.
    int (*select)(StorePicker picker, int index);
    void (*refresh)(StoreRefresh label);
    // The theme jobs' entries; an empty entry does nothing. An empty text resets its line.
    void (*theme_text)(ThemeTextLine which, LPCWSTR text);
    void (*theme_overlay_start)();
    void (*keep_awake)(bool on);
    void (*finish_and_quit)();
};

void SetStoreUi(const StoreUi& ui);
const StoreUi& GetStoreUi();

const char* StorePickerName(StorePicker picker);
const char* StoreRefreshName(StoreRefresh label);
const char* ThemeTextLineName(ThemeTextLine which);

// ---- The stand-in the store uses until the pages fill the table (tests, the probe) ----
// Items live in a map by name; setters and pickers set the value from the built-in
// English presets; the Refresh functions read their path from the registry.
void UseStandInStoreUi();
// Every select and refresh call since the last clear, as "SelectClock2Path(1)".
const std::vector<std::string>& StandInCalls();
void StandInClearCalls();
// Each call is also handed to this printer when set (the probe prints them).
void StandInSetEcho(void (*echo)(const std::string& call));
bool StandInGetItem(LPCWSTR name, int* value);
void StandInSetItem(LPCWSTR name, int value);
void StandInClearItems();
