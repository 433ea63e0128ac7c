// What the four panel loaders share: the box, the texts and pictures stamped on it, and
// placing the finished panel.
#pragma once

#include "base/types.h"
#include "common/image.h"

#include <string>

struct LockGlobals;

// ptbox.png of the install folder into PanelBoxImage; false (box empty) when it fails.
bool LoadPanelBox(LockGlobals& g);
// W: the box's inner width (box width − 16 s).
LONG PanelInnerWidth(const LockGlobals& g);
// A panel text in TextColour on TextBackground with the small-text shadow, laid out by
// flags in a box of width × limit; an empty text gives an empty image.
void RenderPanelText(LockGlobals& g, Image& out, HFONT font, const std::u16string& text, UINT flags,
                     LONG width, LONG limit);
// The text stamped colour-keyed onto the box at (x, y).
void StampPanelText(LockGlobals& g, const Image& text, LONG x, LONG y);
// A side × side square of the picture from its vertical middle, copied to (x, y); a
// picture smaller than the square is centred in it and never read outside itself.
void StampPanelPicture(LockGlobals& g, const Image& picture, LONG x, LONG y, LONG side);
// The box placed above the track, the preview state and target set, the fade and the
// display-off countdowns restarted, the kind's icon over the box's top-right corner.
void PlacePanel(LockGlobals& g, BYTE state, BYTE kind);
// The common end of every unloader.
void FreePanel(LockGlobals& g, bool reset_knob);
