// One frame of the settings program: the page of the current state, the status bar, the
// bottom or confirmation bar, the job overlay and the credit line.
#pragma once

#include "base/types.h"

void DrawSettingsFrame();
// One frame of the start-up slide: the page moved by dy, at least 50 ms long.
void DrawFadeInFrame(LONG dy, BYTE alpha);
// The page of PageState shifted right by x; the transitions call the parts with x != 0.
void DrawCurrentPage(LONG x, BYTE alpha);
void DrawMenu(LONG x, BYTE alpha);
void DrawSettingsPage(LONG x, BYTE alpha);
void DrawLanguagePage();
void DrawExceptionPage();
void DrawScrollBar(LONG x);
void DrawButtonBar(LONG x, BYTE alpha);
// Draws the credit line and moves it on.
void AnimateScroll();
