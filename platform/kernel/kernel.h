// The kernel calls: handles, events, mutexes, critical sections, waits, threads and Sleep.
#pragma once

#include "kernel/critical_section.h"
#include "kernel/handle.h"
#include "kernel/sync.h"
#include "kernel/thread.h"
