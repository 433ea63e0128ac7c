// The chrome around the lists, the grid and the viewer: the bands, the bottom bar and the
// viewer's buttons, the pop-up menus with their slide, the choice bars and the scroll marks.
#pragma once

#include "base/types.h"

void DrawBarsAndMenu();
void DrawListScrollMarks();
void DrawZoomScrollMarks();
void DrawPressedMark(BYTE pressed, LONG x, LONG y, LONG w, LONG h, BYTE alpha);
void BuildMenuRows();
void BuildSortMenuTexts();
