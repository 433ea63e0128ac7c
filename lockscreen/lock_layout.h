// Every position and size on the lock screen's screens, computed by the layout and only
// read elsewhere.
#pragma once

#include "base/types.h"

struct LockLayout {};
