// The phone-line monitor. Line events arrive on the telephony interface's own thread, so
// everything the window thread shares with LineCallback is a relaxed atomic; the call
// and line the service owns change hands by exchange, so only one thread drops, waits
// for, deallocates and closes them.
#include "phone_line.h"

#include "caller_names.h"
#include "lock_screen.h"
#include "lock_values.h"
#include "protocol/protocol.h"
#include "service_operations.h"
#include "service_log.h"
#include "service_platform.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr WCHAR kPhoneState[] = u"System\\State\\Phone";
constexpr size_t kCallerNumberChars = 30; // 29 characters and the terminator
constexpr size_t kDialableChars = 81;     // 80 characters and the terminator
constexpr DWORD kReinitWindowMs = 5000;

void* Grown(void* old, DWORD size) {
    void* p = realloc(old, size);
    if (p)
        memset(p, 0, size);
    else
        free(old);
    return p;
}

bool InSlot(Relaxed<HCALL>* slots, HCALL call) {
    return slots[0] == call || slots[1] == call;
}

void PutInFreeSlot(Relaxed<HCALL>* slots, HCALL call) {
    if (InSlot(slots, call)) return;
    if (!slots[0])
        slots[0] = call;
    else if (!slots[1])
        slots[1] = call;
}

bool ClearSlot(Relaxed<HCALL>* slots, HCALL call) {
    for (int i = 0; i < 2; i++)
        if (slots[i] == call) {
            slots[i] = 0;
            return true;
        }
    return false;
}

void HookOffUnlessInCallVolume() {
    if (!g_service.InCallVolumeControl) SetKeyboardHook(false);
}

void IdentifyCaller(HCALL call) {
    ServiceGlobals& g = g_service;
    KillTimer(g.ServiceWindow, TIMER_UNKNOWN_CALLER);
    WCHAR number[kCallerNumberChars] = {};
    DWORD flags = 0;
    bool too_long = false;
    if (LINECALLINFO* info = ReadCallInfo(call)) {
        flags = info->dwCallerIDFlags;
        if (flags & LINECALLPARTYID_ADDRESS)
            too_long = !RecordText(info, info->dwTotalSize, info->dwCallerIDSize,
                                   info->dwCallerIDOffset, number, kCallerNumberChars);
        DebugLog(u"IncomingNumber: %s f=0x%0X r=0x%0X", number, flags, info->dwReason);
        free(info);
    }
    RegistrySetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"IncomingName", u"");
    g.UnknownCaller = 0;
    // A number too long for the registry value is never cut: a cut number could name a
    // stranger, so it counts as unknown.
    if ((flags & (LINECALLPARTYID_NAME | LINECALLPARTYID_ADDRESS)) && !too_long) {
        LookupCallerName(g.ServiceWindow, number);
    } else {
        if (!too_long && (flags & LINECALLPARTYID_OUTOFAREA)) {
            StringCchCopyW(number, kCallerNumberChars, u"outofarea");
            DebugLog(u"IncomingNumber: outofarea");
        } else {
            StringCchCopyW(number, kCallerNumberChars, u"unknown");
            DebugLog(u"IncomingNumber: Unknown");
        }
        g.UnknownCaller = 1;
    }
    RegistrySetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"IncomingNumber", number);
    g.CallerState = g.CallWaiting ? 3 : (g.Locked ? 1 : 2);
    RunCaller(true);
}

void CallStateChanged(HCALL call, DWORD state) {
    ServiceGlobals& g = g_service;
    switch (state) {
    case LINECALLSTATE_OFFERING:
        // A data call ringing is no call of the user's: it must not hold the phone
        // unlocked for ever.
        if (FindCallMedia(call) == 2) return;
        KillTimer(g.ServiceWindow, TIMER_UNKNOWN_CALLER);
        g.Incoming = 1;
        ClearSystemLockBit();
        g.CallWaiting = g.Talking ? 1 : 0;
        g.CallerPosted = 0;
        g.EndAndAnswer = 0;
        g.OfferedCall = call;
        SetSystemPowerState(nullptr, POWER_STATE_ON, 0);
        PostCallState(WM_CallIncoming);
        HookOffUnlessInCallVolume();
        SetTimer(g.ServiceWindow, TIMER_UNKNOWN_CALLER, g.DelayUnknownCallerMS, nullptr);
        break;
    case LINECALLSTATE_DIALING:
        if (FindCallMedia(call) == 2) return;
        g.Dialing = 1;
        PostToLockScreen(WM_SetDialing, 1);
        g.Talking = 0;
        PostToLockScreen(WM_SetTalking, 0);
        g.CallWaiting = 0;
        g.EndAndAnswer = 0;
        PostCallState(WM_CallDialing);
        HookOffUnlessInCallVolume();
        PostToLockScreen(WM_CallDialing, 0);
        break;
    case LINECALLSTATE_BUSY:
        PostToLockScreen(WM_CallBusy, 0);
        CurrentLineClose();
        break;
    case LINECALLSTATE_SPECIALINFO:
        CurrentLineClose();
        break;
    case LINECALLSTATE_CONNECTED: {
        DebugLog(u"Connected 0x%0X (%0X, %0X, %0X, %0X)", call, g.VoiceCalls[0].get(),
                 g.VoiceCalls[1].get(), g.DataCalls[0].get(), g.DataCalls[1].get());
        if (FindCallMedia(call) == 2) {
            PutInFreeSlot(g.DataCalls, call);
            return;
        }
        PutInFreeSlot(g.VoiceCalls, call);
        g.Talking = 1;
        PostToLockScreen(WM_SetTalking, 1);
        if (g.Incoming) {
            g.Incoming = 0;
            SetSystemLockBit();
            PostCallState(WM_CallIncoming);
        }
        if (g.Dialing) {
            g.Dialing = 0;
            PostToLockScreen(WM_SetDialing, 0);
            PostCallState(WM_CallDialing);
        }
        if (g.EndAndAnswer) {
            g.EndAndAnswer = 0;
        } else {
            PostCallState(WM_CallConnection);
            PostToLockScreen(WM_CallConnection, 0);
        }
        break;
    }
    case LINECALLSTATE_DISCONNECTED:
        DebugLog(u"Disconnected 0x%0X (%0X, %0X, %0X, %0X)", call, g.VoiceCalls[0].get(),
                 g.VoiceCalls[1].get(), g.DataCalls[0].get(), g.DataCalls[1].get());
        if (ClearSlot(g.DataCalls, call)) {
            if (g.ResetTAPI && !g.Talking && !g.Incoming && !g.Dialing && !g.DataCalls[0] &&
                !g.DataCalls[1])
                SetTimer(g.ServiceWindow, TIMER_TAPI_REINITIALIZE, 1000, nullptr);
            return;
        }
        g.LastCallEndTick = GetTickCount();
        PostToLockScreen(WM_CallDisconnected, 0);
        if (ClearSlot(g.VoiceCalls, call)) {
            if (!g.VoiceCalls[0] && !g.VoiceCalls[1]) {
                g.Talking = 0;
                PostToLockScreen(WM_SetTalking, 0);
                TurnOnHookLater();
            }
            if (!g.EndAndAnswer) PostCallState(WM_CallConnection);
        } else if (g.Incoming) {
            g.Incoming = 0;
            SetSystemLockBit();
            PostCallState(WM_CallIncoming);
            TurnOnHookLater();
        } else if (g.Dialing) {
            g.Dialing = 0;
            PostToLockScreen(WM_SetDialing, 0);
            PostCallState(WM_CallDialing);
            TurnOnHookLater();
        }
        CurrentLineClose();
        break;
    default:
        break;
    }
}

} // namespace

bool RecordText(const void* record, DWORD total, DWORD size, DWORD offset, WCHAR* out,
                size_t out_chars) {
    out[0] = 0;
    if (!size || offset > total || size > total - offset) return true;
    const char16_t* text = (const char16_t*)((const BYTE*)record + offset);
    size_t chars = size / sizeof(WCHAR);
    size_t n = 0;
    while (n < chars && text[n])
        n++;
    if (n >= out_chars) return false;
    memcpy(out, text, n * sizeof(WCHAR));
    out[n] = 0;
    return true;
}

LINECALLINFO* ReadCallInfo(HCALL call) {
    DWORD size = sizeof(LINECALLINFO);
    LINECALLINFO* info = nullptr;
    for (int tries = 0; tries < 4; tries++) {
        info = (LINECALLINFO*)Grown(info, size);
        if (!info) return nullptr;
        info->dwTotalSize = size;
        if (lineGetCallInfo(call, info) != 0) break;
        if (info->dwNeededSize <= size) return info;
        size = info->dwNeededSize;
    }
    free(info);
    return nullptr;
}

int FindCallMedia(HCALL call) {
    int media = 0;
    DWORD mode = 0;
    if (LINECALLINFO* info = ReadCallInfo(call)) {
        mode = info->dwMediaMode;
        free(info);
        if (mode & LINEMEDIAMODE_UNKNOWN)
            media = 0;
        else if (mode & (LINEMEDIAMODE_INTERACTIVEVOICE | LINEMEDIAMODE_AUTOMATEDVOICE))
            media = 1;
        else if (mode & LINEMEDIAMODE_DATAMODEM)
            media = 2;
    }
    DebugLog(u"TAPI: FindCallMedia C=%0X %0X(%d)", call, mode, media);
    return media;
}

LONG QueryLineDevice(DWORD device, LineInfo& info) {
    ServiceGlobals& g = g_service;
    LONG r =
        lineNegotiateAPIVersion(g.LineApp, device, 0x10003, 0x20000, &info.ApiVersion, nullptr);
    if (r) return r;
    DWORD size = sizeof(LINEDEVCAPS);
    LINEDEVCAPS* caps = nullptr;
    for (;;) {
        caps = (LINEDEVCAPS*)Grown(caps, size);
        if (!caps) return LINEERR_NOMEM;
        caps->dwTotalSize = size;
        r = lineGetDevCaps(g.LineApp, device, info.ApiVersion, 0, caps);
        if (r || caps->dwNeededSize <= size) break;
        size = caps->dwNeededSize;
    }
    if (!r) {
        info.DeviceId = device;
        info.AddressCount = caps->dwNumAddresses;
        info.IsVoice = caps->dwMediaModes & LINEMEDIAMODE_INTERACTIVEVOICE;
        WCHAR name[64];
        if (!RecordText(caps, caps->dwTotalSize, caps->dwLineNameSize, caps->dwLineNameOffset, name,
                        64) ||
            !name[0])
            swprintf(name, 64, u"Line %d", (int)device);
        DebugLog(u"TAPI: %d %s 0x%0X %d %d %d", (int)device, name, info.ApiVersion,
                 (int)info.AddressCount, (int)info.IsVoice, (int)caps->dwMediaModes);
    }
    free(caps);
    return r;
}

void CollectLineCalls(HLINE line) {
    ServiceGlobals& g = g_service;
    DWORD size = 512;
    LINECALLLIST* list = (LINECALLLIST*)Grown(nullptr, size);
    if (!list) return;
    list->dwTotalSize = size;
    if (lineGetNewCalls(line, 0, LINECALLSELECT_LINE, list) == 0) {
        DWORD n = list->dwCallsNumEntries;
        if (list->dwCallsOffset > size || list->dwCallsSize > size - list->dwCallsOffset) n = 0;
        n = std::min<DWORD>(n, list->dwCallsSize / sizeof(HCALL));
        const HCALL* calls = (const HCALL*)((const BYTE*)list + list->dwCallsOffset);
        for (DWORD i = 0; i < n; i++) {
            int media = FindCallMedia(calls[i]);
            if (media == 1)
                PutInFreeSlot(g.VoiceCalls, calls[i]);
            else if (media == 2)
                PutInFreeSlot(g.DataCalls, calls[i]);
        }
    }
    DebugLog(u"TAPI: Status 1=%0X 2=%0X D1=%0X D2=%0X", g.VoiceCalls[0].get(),
             g.VoiceCalls[1].get(), g.DataCalls[0].get(), g.DataCalls[1].get());
    free(list);
}

LONG InitializeTapi() {
    ServiceGlobals& g = g_service;
    LINEINITIALIZEEXPARAMS params{};
    params.dwTotalSize = sizeof params;
    params.dwOptions = LINEINITIALIZEEXOPTION_USEHIDDENWINDOW;
    DWORD version = 0x20000;
    DWORD start = GetTickCount();
    LONG r;
    HLINEAPP app = 0;
    DWORD devices = 0;
    do {
        r = lineInitializeEx(&app, 0, LineCallback, nullptr, &devices, &version, &params);
    } while (r == LINEERR_REINIT && GetTickCount() - start < kReinitWindowMs);
    if (r) {
        WriteServiceLog(u"TAPI: Initialize Fails 0x%0X", (DWORD)r);
        return r;
    }
    g.LineApp = app;
    g.LineDeviceCount = devices;
    if (!devices) {
        WriteServiceLog(u"TAPI: There are no devices available");
        return LINEERR_NODEVICE;
    }
    g.LineHandles = (HLINE*)calloc(devices, sizeof(HLINE));
    g.LineInfos = (LineInfo*)calloc(devices, sizeof(LineInfo));
    if (!g.LineHandles || !g.LineInfos) {
        free(g.LineHandles);
        free(g.LineInfos);
        g.LineHandles = nullptr;
        g.LineInfos = nullptr;
        WriteServiceLog(u"TAPI: Out of Memory");
        return LINEERR_NOMEM;
    }
    bool dial_line_known = false;
    for (DWORD d = 0; d < devices; d++) {
        LineInfo& info = g.LineInfos[d];
        if (QueryLineDevice(d, info) || !info.IsVoice) continue;
        HLINE line = 0;
        r = lineOpen(g.LineApp, d, &line, info.ApiVersion, 0, 0,
                     LINECALLPRIVILEGE_MONITOR | LINECALLPRIVILEGE_OWNER,
                     LINEMEDIAMODE_INTERACTIVEVOICE | LINEMEDIAMODE_DATAMODEM, nullptr);
        if (r) {
            DebugLog(u"TAPI: %d Error 0x%0X", (int)d, (DWORD)r);
            continue;
        }
        g.LineHandles[d] = line;
        DebugLog(u"TAPI: %d Handle 0x%0X", (int)d, line);
        CollectLineCalls(line);
        if (!dial_line_known) {
            g.DialLine = info;
            g.DialLine.Line = 0;
            dial_line_known = true;
        }
    }
    return 0;
}

void ShutdownTapi() {
    ServiceGlobals& g = g_service;
    // The own call and the dialing line belong to the instance being shut down.
    CurrentLineClose();
    if (g.LineHandles) {
        for (DWORD d = 0; d < g.LineDeviceCount; d++)
            if (g.LineHandles[d]) {
                lineClose(g.LineHandles[d]);
                g.LineHandles[d] = 0;
            }
    }
    if (g.LineApp) lineShutdown(g.LineApp);
    g.LineApp = 0;
    free(g.LineInfos);
    free(g.LineHandles);
    g.LineInfos = nullptr;
    g.LineHandles = nullptr;
    g.LineDeviceCount = 0;
    g.Incoming = 0;
    g.Dialing = 0;
    g.Talking = 0;
    g.EndAndAnswer = 0;
    for (int i = 0; i < 2; i++) {
        g.VoiceCalls[i] = 0;
        g.DataCalls[i] = 0;
    }
}

void CurrentLineClose() {
    ServiceGlobals& g = g_service;
    DebugLog(u"CurrentLineClose %0X", g.OwnCall.get());
    if (HCALL call = g.OwnCall.value.exchange(0)) {
        lineDrop(call, nullptr, 0);
        Sleep(3000);
        lineDeallocateCall(call);
    }
    if (HLINE line = g.DialLineOpen.value.exchange(0)) lineClose(line);
}

bool MakePhoneCall(LPCWSTR number) {
    ServiceGlobals& g = g_service;
    DebugLog(u"MakePhoneCall: %s", number);
    g.MakeCallRequest = 0;
    LINETRANSLATEOUTPUT* out = nullptr;
    LINECALLPARAMS* params = nullptr;
    bool placed = false;
    do {
        HLINE line = 0;
        if (lineOpen(g.LineApp, g.DialLine.DeviceId, &line, g.DialLine.ApiVersion, 0, 0,
                     LINECALLPRIVILEGE_NONE, 0, nullptr))
            break;
        g.DialLineOpen = line;
        DebugLog(u"MakePhoneCall H=%0X %d", line, (int)g.DialLine.DeviceId);
        DWORD size = sizeof(LINETRANSLATEOUTPUT) + 40;
        LONG r = 0;
        for (;;) {
            out = (LINETRANSLATEOUTPUT*)Grown(out, size);
            if (!out) break;
            out->dwTotalSize = size;
            r = lineTranslateAddress(g.LineApp, g.DialLine.DeviceId, g.DialLine.ApiVersion, number,
                                     0, 0, out);
            if (r || out->dwNeededSize <= size) break;
            size = out->dwNeededSize;
        }
        if (!out || r) break;
        DebugLog(u"MakePhoneCall 1");
        WCHAR dialable[kDialableChars];
        if (!RecordText(out, out->dwTotalSize, out->dwDialableStringSize,
                        out->dwDialableStringOffset, dialable, kDialableChars)) {
            // A cut number would call someone else.
            WriteServiceLog(u"MakePhoneCall: the dialable number is too long");
            break;
        }
        DWORD display_size = 0;
        const BYTE* display = nullptr;
        if (out->dwDisplayableStringOffset <= out->dwTotalSize &&
            out->dwDisplayableStringSize <= out->dwTotalSize - out->dwDisplayableStringOffset) {
            display_size = out->dwDisplayableStringSize;
            display = (const BYTE*)out + out->dwDisplayableStringOffset;
        }
        DWORD total = sizeof(LINECALLPARAMS) + display_size;
        params = (LINECALLPARAMS*)Grown(nullptr, total);
        if (!params) break;
        params->dwTotalSize = total;
        params->dwBearerMode = LINEBEARERMODE_VOICE;
        params->dwMediaMode = LINEMEDIAMODE_INTERACTIVEVOICE;
        params->dwCallParamFlags = LINECALLPARAMFLAGS_IDLE;
        params->dwAddressMode = LINEADDRESSMODE_DIALABLEADDR;
        params->dwAddressID = 0;
        params->dwDisplayableAddressSize = display_size;
        params->dwDisplayableAddressOffset = sizeof(LINECALLPARAMS);
        if (display_size) memcpy((BYTE*)params + sizeof(LINECALLPARAMS), display, display_size);
        DebugLog(u"MakePhoneCall 2");
        DebugLog(u"MakePhoneCall %s", dialable);
        HCALL call = 0;
        LONG request = lineMakeCall(line, &call, dialable, 0, params);
        if (call) g.OwnCall = call;
        g.MakeCallRequest = request;
        DebugLog(u"MakePhoneCall 3 %0X", (DWORD)request);
        placed = request > 0;
    } while (false);
    free(out);
    free(params);
    if (g.MakeCallRequest < 1 && g.DialLineOpen) CurrentLineClose();
    DebugLog(u"MakePhoneCall End %d", placed ? 1 : 0);
    return placed;
}

bool DropOfferedCall() {
    ServiceGlobals& g = g_service;
    HCALL call = g.OfferedCall;
    if (!call) return false;
    LONG r = lineSetCallPrivilege(call, LINECALLPRIVILEGE_OWNER);
    DebugLog(u"lineSetCallPrivilege %0X", (DWORD)r);
    if (r) return false;
    LONG request = lineDrop(call, nullptr, 0);
    DebugLog(u"lineDrop %0X(%0X)", call, (DWORD)request);
    g.OfferedCall = 0;
    return request > 0;
}

void PostCallState(UINT msg) {
    ServiceGlobals& g = g_service;
    PostMessageW(g.ServiceWindow, msg, 0, 0);
    DebugLog(u"TAPI: Msg=%d Talking=0x%0X Dialing=0x%0X Incoming=0x%0X", (int)msg, +g.Talking,
             +g.Dialing, +g.Incoming);
}

void TurnOnHookLater() {
    ServiceGlobals& g = g_service;
    if (g.InCallVolumeControl) return;
    DebugLog(u"WM_TurnOnHookLater");
    SetTimer(g.ServiceWindow, TIMER_HOOK_ON_LATER, 1000, nullptr);
}

void CALLBACK LineCallback(DWORD device, DWORD msg, DWORD_PTR, DWORD_PTR param1, DWORD_PTR param2,
                           DWORD_PTR param3) {
    ServiceGlobals& g = g_service;
    DebugLog(u"TAPI: dwMsg=%d 1=0x%0X 2=0x%0X 3=0x%0X", (int)msg, (DWORD)param1, (DWORD)param2,
             (DWORD)param3);
    DebugLog(u"TAPI: Talking=0x%0X Dialing=0x%0X Incoming=0x%0X, CallWaiting=0x%0X", +g.Talking,
             +g.Dialing, +g.Incoming, +g.CallWaiting);
    switch (msg) {
    case LINE_CALLSTATE:
        CallStateChanged((HCALL)device, (DWORD)param1);
        break;
    case LINE_CALLINFO:
        if (!g.CallerID) break;
        if (!g.CallerPosted && g.Incoming && (param1 & LINECALLINFOSTATE_CALLERID))
            IdentifyCaller((HCALL)device);
        break;
    case LINE_CLOSE:
        if (device && (HLINE)device == g.DialLineOpen) CurrentLineClose();
        break;
    case LINE_REPLY:
        if ((LONG)param1 == g.MakeCallRequest && param2 != 0) CurrentLineClose();
        break;
    default:
        break;
    }
}

void UnknownCallerFallback() {
    ServiceGlobals& g = g_service;
    KillTimer(g.ServiceWindow, TIMER_UNKNOWN_CALLER);
    if (!g.Incoming || g.CallerPosted || !g.SoftKeyBar) return;
    g.UnknownCaller = 1;
    g.CallerState = g.CallWaiting ? 3 : (g.Locked ? 1 : 2);
    RegistrySetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"IncomingName", u"");
    RegistrySetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"IncomingNumber", u"unknown");
    RunCaller(true);
}

DWORD IsOnHold() {
    DWORD status = 0;
    if (FAILED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, kPhoneState, u"Status", &status))) status = 0;
    return status & 0x4000;
}

DWORD IsInCall() {
    return (g_service.Talking || IsOnHold()) ? 1 : 0;
}

DWORD IsPhoneBusy() {
    ServiceGlobals& g = g_service;
    if (g.Incoming || g.Dialing || g.Talking) return 1;
    DWORD count = 0;
    if (SUCCEEDED(
            RegistryGetDWORD(HKEY_LOCAL_MACHINE, kPhoneState, u"Active Call Count", &count)) &&
        count)
        return 1;
    return 0;
}
