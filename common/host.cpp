/*
 * Reads the linked program's debug flag through the shared record, live.
 */
#include "common/host.h"

CommonHost g_common_host;

bool HostDebugOn() {
    return g_common_host.debug_on && *g_common_host.debug_on;
}
