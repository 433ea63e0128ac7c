// Drawing the text lists from the row ring and the grid, the slides between views, and the
// presses, releases and menu choices of the lists and the grid.
#pragma once

#include "base/types.h"

struct Image;

void DrawFileRows(LONG offset);
void DrawFileList(LONG offset);
void DrawFolderList(LONG offset);
// The back buffer as shown into image, in the screen's orientation.
void CaptureListImage(Image& image);
void SlideImages(const Image& a, const Image& b, LONG ax, LONG ay, LONG bx, LONG by, int direction,
                 int selection, DWORD delay, int fast);
bool IsNearPress(LONG x, LONG y, LONG n);
bool IsNearLastTap(LONG x, LONG y, LONG n);
bool IsFirmPress();
bool IsBarTogglePress();
void BuildOrientationChoice(LPCWSTR title);
void HandleMenuChoice(LONG row);
void HandleSoundMenuChoice(LONG row);
// The choices handed to the settings program.
void ChooseFolderWallpaper(LPCWSTR value_name);
void ChooseSound(LPCWSTR value_name);
void ChooseTheme();
void ChooseUnlockProgram();
void ChooseException();
