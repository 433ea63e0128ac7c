// The settings program's start, window and end.
#pragma once

#include "base/types.h"
#include "window/window.h"

int SettingsMain(HINSTANCE instance, LPCWSTR command_line, int show);
// 0 none, 1 DirectDraw, 2 GDI: both switches compare the line's start only.
BYTE ParseDisplayOverride(LPCWSTR command_line);
int InitInstance(HINSTANCE instance, int show);
ATOM RegisterSettingsWindowClass(HINSTANCE instance);
void LoadPageGraphics();
// The first missing picture of the theme image list: false with its full path in missing.
bool CheckThemeImages(WCHAR* missing, size_t chars);
void FinishAndQuit();
int ExitSettings();
LRESULT CALLBACK SettingsWndProc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam);
// The page table and pickers behind the store's seam.
void InstallStoreUi();
