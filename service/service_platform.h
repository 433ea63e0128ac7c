// The platform calls the service makes, in one place.
#pragma once

#include "base/errors.h"
#include "base/types.h"
#include "com/com.h"
#include "file/files.h"
#include "gdi/gdi.h"
#include "kernel/kernel.h"
#include "power/power.h"
#include "process/modules.h"
#include "process/process.h"
#include "registry/registry.h"
#include "registry/state.h"
#include "system/system.h"
#include "text/wprintf.h"
#include "text/wstring.h"
#include "time/time.h"
#include "window/window.h"
