// The screen layout of the settings program: every position the pages, the bars and the
// pen handlers use, from the screen size, its orientation and the pictures' sizes; and
// the row boxes and the panel stretched to the screen.
#pragma once

#include "base/types.h"

// Swaps the screen's sides when the orientation class changed, then every metric; last
// the five path labels, whose wrapping depends on the width.
void ComputeSettingsLayout();
// BoxImage, FirstBoxImage and LastBoxImage made width wide from their files; nothing when
// BoxImage already is.
void StretchBoxImage(LONG width);
// PanelImage made height high around its middle row.
void StretchPanelBox(LONG height);
// The thumb length of a scroll range (0 when the page does not scroll).
LONG ScrollBarLengthFor(LONG range);
// The scroll state of a page whose content is content_height high with the bottom bar
// and its margin below; the height of the background it needs below the half screen.
LONG SetPageScrollState(LONG content_height, LONG fit_limit, LONG bottom_margin);
