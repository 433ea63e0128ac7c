// The placeholders of lock_later.h: every operation it once declared is built now, so no
// name is counted any more; the counters stay for the tests that ask for them.
#include "lock_later.h"

int LaterCalls(const char*) {
    return -1;
}

void ResetLaterCalls() {}
