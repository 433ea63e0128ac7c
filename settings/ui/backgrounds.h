// The pre-rendered backgrounds of the main menu and of a settings page: the picture, the
// title, the row boxes, the labels and the arrows, rendered once per page so that a frame
// costs one large copy.
#pragma once

#include "base/types.h"
#include "common/image.h"

// The row box of a settings item (part 0 a one-row item, 1 and 2 the rows of a two-row
// item) and of a menu row, into their backgrounds.
void DrawItemBox(BYTE category, int item, LONG x, LONG y, int part);
void DrawMenuBox(int row, LONG x, LONG y, int part);
// The box a row of a settings page gets; null while the boxes are not loaded.
const Image* ItemBoxFor(BYTE category, int item, int part);
// A page title centred into target with its top at top (the shadowed or the embossed
// look); the menu's second emboss stamp sits one pixel lower.
void StampTitle(Image& target, LPCWSTR text, LONG font_height, LONG top, bool menu);
int BuildPageBackground(int category);
int BuildMenuBackground();
// The height of a settings page's rows: kinds 9 and above 29 count twice.
LONG PageContentHeight(int category);
