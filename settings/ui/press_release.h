// What a touch means on each page: the press marks what lies under the pen, the release
// decides whether it was a tap and carries it out, a held minus or plus button repeats.
#pragma once

#include "base/types.h"

#include <functional>

void CheckPress(LONG x, LONG y);
// Pen-up on the menu, the Language and the Exceptions pages.
void CheckRelease(LONG x, LONG y);
// Pen-up on a settings page, the sleep-timer and the Theme pages.
void CheckReleasePage(LONG x, LONG y);
// On every tick: true when a held button stepped its value.
bool RepeatHeldButton();

bool IsPastPressDelay();
bool IsPastRepeatDelay();
// Both distances from the pen-down point below d design pixels.
bool IsTap(LONG x, LONG y, LONG d);
bool HitMinusButton(LONG cx, LONG top, LONG x, LONG y);
bool HitPlusButton(LONG cx, LONG top, LONG x, LONG y);
bool HitSwitch(LONG top, LONG x, LONG y);
bool HitRowBox(LONG top, LONG x, LONG y);

// The rows of the current category that take touches, top to bottom, with their tops;
// visit returns true to end the walk. True when a visit ended it.
bool WalkTouchRows(const std::function<bool(int item, LONG top)>& visit);
// The main menu's row under y (it may lie outside 0..13).
int MenuRowAt(LONG y);

// The value a tap on minus or plus gives an item of that kind; a repeat steps kind 18 by 10.
int32_t StepItemValue(BYTE kind, int32_t v, int32_t maximum, bool plus, bool repeat);
// The setter or picker that follows a tap on a row of that kind (none for most kinds).
void ApplyItemSetter(BYTE kind, int32_t v);

void RedrawSettingsFrame();
void OpenProductWebSite();
void OpenDonationPage();

// The About page's link band and donation button, the question's buttons and the
// Exceptions page's add button.
bool HitWebLink(LONG top, LONG x, LONG y);
bool HitDonateButton(LONG top, LONG x, LONG y);
bool HitConfirmYes(LONG x, LONG y);
bool HitConfirmNo(LONG x, LONG y);
bool HitAddButton(LONG x, LONG y);
