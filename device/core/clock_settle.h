// `clock advance MS --settle`: the clock stepped deadline by deadline, each step taken
// once the programs have acted on the last.
#pragma once

#include "core/device.h"

// Parks conn's request until the clock has reached now + ms and every program thread is
// parked again; the reply is a LinkText, empty or why the programs did not settle.
uint32_t ClockAdvanceSettled(DevConn& conn, uint64_t ms);
