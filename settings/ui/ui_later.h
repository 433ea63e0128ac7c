// Steps of the settings program that later work fills: layout and drawing, input, the
// special pages and the theme jobs. Each does nothing yet (a page build succeeds) and
// counts its calls by name, so the routing tests see what was reached.
#pragma once

#include "base/types.h"

#include <map>
#include <string>

// Calls of the empty steps since the last clear, by name.
std::map<std::string, int>& LaterCalls();
int LaterCallCount(const char* name);
void ClearLaterCalls();

// Input.
void SettingsPenDown(LONG x, LONG y);
void SettingsPenMove(LONG x, LONG y);
void SettingsPenUp(LONG x, LONG y);
void SettingsKeyDown(WPARAM key, LPARAM data);
void SettingsKeyUp(WPARAM key, LPARAM data);

// The special pages.
void DrawKeypadPage(LONG x);
void DrawSleepTimerPage();
void DrawThemePage();
void DrawProgressOverlay();
void UnloadKeypadGraphics();
void UnloadSleepTimerGraphics();
int LoadThemePageGraphics();

// Theme packages, the language and exception lists.
void RecoverThemeSwap(LPCWSTR install_folder);
bool CreateThemeEventPair(HANDLE* start, HANDLE* quit);
int StartSaveThemeEvent();
int StartLoadThemeEvent();
void StopThemeThread(HANDLE* thread, HANDLE quit_event);
void SaveThemeDone();
void LoadThemeDone();
void LoadChosenTheme();
int BuildLanguageList();
int BuildExceptionList();
void AddException();
