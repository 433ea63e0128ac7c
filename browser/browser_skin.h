// The screen layout every browser step draws and hit-tests against, the periodic timers,
// and the skin's small image functions.
#pragma once

#include "base/types.h"

struct Image;

void LayoutBrowserScreen();
// Where an open menu of MenuRowCount rows rests.
LONG ComputeMenuOpenTop();
void SetAllTimer();
void KillAllTimer();
void FitTitleText(LPCWSTR text);
void MakeGridBackground(LONG height);
void WidenButtonImage(Image& image, LONG width);
void FitCaptionOnButton(Image& image, LPCWSTR text);
