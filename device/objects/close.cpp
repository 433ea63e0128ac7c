// Closing a phone handle of any kind, for CloseHandle in every program.
#include "core/device.h"
#include "core/handles.h"

#include "base/errors.h"
#include "kernel/kernel_ops.h"

namespace {

uint32_t OpHandleClose(DevConn&, WireReader& in, WireWriter& out) {
    uint32_t handle = KernGetHandle(in).handle;
    if (!in.ok) return LINK_BAD_REQUEST;
    uint32_t error = HandleClose(handle) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
    LinkPutError(out, LinkError{error});
    return LINK_OK;
}

DEVICE_OP(OP_HANDLE_CLOSE, "handle.close", OpHandleClose);

} // namespace
