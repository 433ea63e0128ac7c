// The fourteen settings pages and their rows, with the locators other steps reach rows
// by, and the builder that fills them from lang.ini and the loaded values.
#pragma once

#include "base/types.h"

constexpr int CATEGORY_COUNT = 14;
constexpr int ITEMS_PER_CATEGORY = 20;
constexpr int TABLE_TEXT_CHARS = 50;
// Both one more than the index of their category: the menu opens a special page for them.
constexpr BYTE ThemeCategoryNumber = 10;
constexpr BYTE LanguageCategoryNumber = 11;
constexpr BYTE AboutCategory = 13;

// What a row's value means (how it is drawn and stepped belongs to the pages).
enum ItemKind : BYTE {
    KindHeader = 0,
    KindSwitch = 1,
    KindSeconds = 2,
    KindCallerId = 3,
    KindSlideAnswer = 4,
    KindShowBattery = 5,
    KindHundredMs = 6,
    KindActionOnAc = 7,
    KindPavoClose = 8,
    KindPassword = 9,
    KindSecondsMax = 10,
    KindNumber = 11,
    KindMinutes = 12,
    KindNumberAlt = 13,
    KindDays = 14,
    KindNumberZero = 15,
    KindTextShadow = 16,
    KindNumberZeroAlt = 17,
    KindWrapNumber = 18,
    KindTaskCount = 19,
    KindDisplayMode = 20,
    KindAlign = 21,
    KindTextSize = 22,
    KindTopCurtain = 23,
    KindInCallLock = 24,
    KindSliderAlign = 25,
    KindExceptions = 29,
    KindDateFormat = 30,
    KindTimeFormat = 31,
    KindAptTimeFormat = 32,
    KindAptDateFormat = 34,
    KindTime2Format = 35,
    KindWeather = 50,
    KindClockPath = 53,
    KindPasswordTime = 54,
    KindClock2Path = 55,
    KindWallpaper = 61,
    KindWallpaperL = 62,
    KindLockSound = 63,
    KindUnlockSound = 64,
    KindSleepTimer = 65,
    KindUnlockRunExe = 66,
    KindWebLink = 98,
    KindDonate = 99,
};

// dependsOn: 0 always enabled, 255 always disabled, k: while item k-1 is on.
constexpr BYTE ALWAYS_ENABLED = 0;
constexpr BYTE ALWAYS_DISABLED = 255;

struct SettingsItem {
    WCHAR label[TABLE_TEXT_CHARS];
    BYTE kind;
    int32_t value;
    int32_t maximum;
    BYTE dependsOn;
    BYTE pressedPart; // 0 none, 1 left or only part, 2 right part
};

struct SettingsCategory {
    WCHAR title[TABLE_TEXT_CHARS];
    BYTE count;
};

struct ItemLocator {
    BYTE category, item;
};

struct SettingsTable {
    SettingsCategory categories[CATEGORY_COUNT];
    SettingsItem items[CATEGORY_COUNT][ITEMS_PER_CATEGORY];
    ItemLocator PasswordLockItem, GifItems, SleepTimerItem, LockSoundItem, UnlockSoundItem,
        VibrationLedItem, HapticFeedbackItem, UnlockRunExeItem, UnlockToHomeItem;
};

// The row a locator names, or null while it is not set.
SettingsItem* LocatedItem(SettingsTable& table, ItemLocator at);

// The page texts and the fixed text pictures, from lang.ini of the program folder.
void LoadUiTexts();
// Every row, the locators, the option texts and the first value labels.
void BuildSettingsTable();
// The About page into PageBackground with its scroll state; 0 when it cannot be made.
int BuildAboutPage(int category);
