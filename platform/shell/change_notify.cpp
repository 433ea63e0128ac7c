/*
 * Registers and ends folder watches by packing each request for the phone and turning its reply
 * into a BOOL and a last error. Both calls go through Answer, which reports a lost link and an
 * unreadable reply alike as ERROR_DEVICE_NOT_CONNECTED.
 */
#include "base/errors.h"
#include "ipc/link.h"
#include "shell/shell.h"
#include "shell/shell_ops.h"

namespace {

BOOL Answer(uint32_t op, const WireWriter& w) {
    std::vector<uint8_t> reply;
    if (!LinkCall(op, w, reply)) {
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

} // namespace

BOOL SHChangeNotifyRegister(HWND hwnd, SHCHANGENOTIFYENTRY* pshcne) {
    // Checked before the folder is copied into a string, which needs a non-null pointer. The
    // recursive flag is passed on for the phone to judge.
    if (!pshcne || !pshcne->pszWatchDir || !pshcne->pszWatchDir[0]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ShellWireChangeRegister c;
    c.hwnd = hwnd;
    c.event_mask = pshcne->dwEventMask;
    c.recursive = pshcne->fRecursive ? 1 : 0;
    c.folder = pshcne->pszWatchDir;
    WireWriter w;
    ShellPutChangeRegister(w, c);
    return Answer(OP_SHELL_CHANGE_REGISTER, w);
}

BOOL SHChangeNotifyDeregister(HWND hwnd) {
    WireWriter w;
    WirePutU32(w, hwnd);
    return Answer(OP_SHELL_CHANGE_DEREGISTER, w);
}
