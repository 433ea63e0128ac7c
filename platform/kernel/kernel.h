// The kernel calls: handles, events, mutexes, waits, threads and Sleep.
#pragma once

#include "kernel/handle.h"
#include "kernel/sync.h"
#include "kernel/thread.h"
