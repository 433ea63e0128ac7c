// The picture viewer's ring of three slots, its slides and turns, the zoom and the crop
// into the wallpaper bitmaps.
#pragma once

#include "base/types.h"

struct Image;

// The slot of the current picture and of its two neighbours.
Image& CurrentSlot();
Image& PreviousSlot();
Image& NextSlot();
// Whether a picture is smaller than the screen both ways.
bool FitsInside(const Image& image);

// The thumbnail tap: the viewer opened at index, the grid sliding out to the left.
void ViewThumbnail(LONG index);
void BounceSlide(BYTE slot, int direction);
void RotateSlotRight(BYTE slot);
void RotateSlotLeft(BYTE slot);
void DrawRotationFrame();
// A picture into a slot, fitted into ViewerFitBox with its decoder kept, then turned.
BOOL LoadSlotTurned(BYTE slot, BYTE turn, LPCWSTR path);
// The same between two whole redraws of the screen.
BOOL ReloadViewerSlot(BYTE slot, BYTE turn, LPCWSTR path);
// The next QuarterTurn code to the right (0, 1, 2, 4, 0) and to the left.
BYTE NextQuarterRight(BYTE turn);
BYTE NextQuarterLeft(BYTE turn);
// The turn a G-sensor report asks for: 1 right, -1 left, 0 none.
int GSensorTurn(BYTE last, BYTE now);

// Zoom.
void RotateAllRight(BYTE slot);
void RotateAllLeft(BYTE slot);
void RotateZoomRight();
void RotateZoomLeft();
// The pan's limits, and the pan moved into them, from the size of ZoomBuffer.
void ClampZoomPan();

// Crop to wallpaper.
BOOL CropToWallpaper(LPCWSTR bitmap_name, LPCWSTR value_name);
// The Image as a 24-bit bottom-up bitmap at path. 1 only when every byte was written and
// flushed; otherwise 0 (the file may be partial: callers write to a temporary name).
BOOL SaveImageBmp(const Image& image, LPCWSTR path);
// A message box titled "Message" with format filled with the system's text for error.
void ShowErrorBox(LPCWSTR format, DWORD error);
