/*
 * Sends a window's full-screen flags to the phone unchanged; a lost link, an unreadable reply and
 * the phone's own error all become FALSE with the last error set.
 */
#include "shell/shell.h"

#include "base/errors.h"
#include "ipc/link.h"
#include "shell/shell_ops.h"

BOOL SHFullScreen(HWND hwnd, DWORD dwState) {
    WireWriter w;
    ShellPutFullScreen(w, ShellWireFullScreen{hwnd, dwState});
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_SHELL_FULLSCREEN, w, reply)) {
        SetLastError(ERROR_DEVICE_NOT_CONNECTED);
        return FALSE;
    }
    WireReader r = WireReaderOf(reply);
    uint32_t error = WireGetU32(r);
    if (!r.ok) error = ERROR_DEVICE_NOT_CONNECTED;
    if (error) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}
