// The controls drawn over a settings page's rows each frame: the switches, the value
// controls with their labels or numbers, the arrows' on/off texts, the selection bar and
// the veil of a disabled row.
#pragma once

#include "base/types.h"
#include "common/image.h"

// The dependency rule of the current category: 255 always off, otherwise off while the
// parent (or the parent's own parent) is off. Two levels, no more.
bool IsItemDisabled(int item);
void DrawSelectionBar(BYTE row, LONG x, LONG y, BYTE alpha);
void DrawPressedPart(int item, LONG x, LONG y);
// x and y: the control's top left; h: the control height labels are centred in.
void DrawTwoStateItem(int item, LONG x, LONG y, LONG h, const Image& value2, const Image& value1,
                      BYTE alpha);
void DrawThreeStateItem(int item, LONG x, LONG y, LONG h, const Image& image1, const Image& image2,
                        const Image& image3, BYTE alpha);
void DrawValueLabelItem(int item, LONG x, LONG y, LONG h, const Image& label, BYTE alpha);
// A number ("%d" with its unit) on the active half, rendered for this frame.
void DrawNumberItem(int item, LONG x, LONG y, LONG h, LPCWSTR format, int number, BYTE alpha);
// The left half with no label (a value of 0).
void DrawOffItem(int item, LONG x, LONG y, BYTE alpha);
void DrawArrowItem(int item, LONG page_x, LONG right, LONG y, LONG h, LONG offset, BYTE alpha);
// A second-row label: centred, or right-aligned when it is wider than the screen.
void DrawWideLabel(const Image& label, LONG page_x, LONG y, LONG h, BYTE alpha);
void DrawCentredLabel(const Image& label, LONG page_x, LONG y, LONG h, BYTE alpha);
