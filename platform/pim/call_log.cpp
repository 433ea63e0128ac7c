// Reading the phone's call log.
#include "pim/call_log_ops.h"

#include "ipc/link.h"

// Fetches the phone's call log in one request and fills log only once the whole reply decodes; on
// failure log stays empty.
bool PimReadCallLog(PimCallLog& log) {
    log.records.clear();
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_PIM_CALLLOG_LIST, WireWriter{}, reply)) return false;
    WireReader r = WireReaderOf(reply);
    PimCallLog read = PimGetCallLog(r);
    if (!r.ok) return false;
    log = std::move(read);
    return true;
}
