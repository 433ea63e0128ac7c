// The line interface before the phone carries lines: initialisation succeeds with no
// line devices, so a caller runs on without call handling; every call on a line or a
// call handle fails as one on a handle that names nothing.
#include "telephony.h"

LONG lineInitializeEx(HLINEAPP* app, HINSTANCE, LINECALLBACK, LPCWSTR, DWORD* devices,
                      DWORD* api_version, LINEINITIALIZEEXPARAMS* params) {
    if (!app || !devices || !params || params->dwTotalSize < sizeof(LINEINITIALIZEEXPARAMS))
        return LINEERR_INVALPOINTER;
    *app = 0;
    *devices = 0;
    if (api_version && *api_version > 0x20000) *api_version = 0x20000;
    return 0;
}
LONG lineShutdown(HLINEAPP) {
    return 0;
}
LONG lineNegotiateAPIVersion(HLINEAPP, DWORD, DWORD, DWORD, DWORD*, void*) {
    return LINEERR_NODEVICE;
}
LONG lineGetDevCaps(HLINEAPP, DWORD, DWORD, DWORD, LINEDEVCAPS*) {
    return LINEERR_NODEVICE;
}
LONG lineOpen(HLINEAPP, DWORD, HLINE* line, DWORD, DWORD, DWORD_PTR, DWORD, DWORD,
              const LINECALLPARAMS*) {
    if (line) *line = 0;
    return LINEERR_NODEVICE;
}
LONG lineClose(HLINE) {
    return LINEERR_OPERATIONFAILED;
}
LONG lineGetNewCalls(HLINE, DWORD, DWORD, LINECALLLIST*) {
    return LINEERR_OPERATIONFAILED;
}
LONG lineGetCallInfo(HCALL, LINECALLINFO*) {
    return LINEERR_INVALCALLHANDLE;
}
LONG lineSetCallPrivilege(HCALL, DWORD) {
    return LINEERR_INVALCALLHANDLE;
}
LONG lineTranslateAddress(HLINEAPP, DWORD, DWORD, LPCWSTR, DWORD, DWORD, LINETRANSLATEOUTPUT*) {
    return LINEERR_NODEVICE;
}
LONG lineMakeCall(HLINE, HCALL* call, LPCWSTR, DWORD, const LINECALLPARAMS*) {
    if (call) *call = 0;
    return LINEERR_OPERATIONFAILED;
}
LONG lineDrop(HCALL, LPCSTR, DWORD) {
    return LINEERR_INVALCALLHANDLE;
}
LONG lineDeallocateCall(HCALL) {
    return LINEERR_INVALCALLHANDLE;
}
