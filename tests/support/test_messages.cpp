/*
 * Delivers this thread's waiting messages without blocking for more.
 */
#include "test_messages.h"

void PumpMessages() {
    MSG m;
    while (PeekMessageW(&m, 0, 0, 0, PM_REMOVE))
        DispatchMessageW(&m);
}
