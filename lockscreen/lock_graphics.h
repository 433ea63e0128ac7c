// The lock screen's theme images, brushes, slider labels and text renderers.
#pragma once

#include "base/types.h"

struct LockGraphics {};
