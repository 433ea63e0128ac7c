// The line interface over the phone's lines. Each line application gets a thread in this
// program that waits on the phone for its next event and runs the callback, so events
// never wait for the program's main thread and a call's events keep their order.
#include "telephony.h"

#include "base/errors.h"
#include "ipc/link.h"
#include "telephony/line_ops.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Shared by g_apps, the event thread and a running lineShutdown. Each holds a shared_ptr, so the
// record lives until the last of them lets go, whatever order they finish in.
struct App {
    LINECALLBACK callback = nullptr;
    std::mutex lock;
    std::condition_variable ended_cv;
    bool ended = false; // the event thread returned
};

// Guards g_apps. It is not held during a callback or while lineShutdown waits, so a slow callback
// of one application doesn't block the others here.
std::mutex g_lock;
std::map<HLINEAPP, std::shared_ptr<App>> g_apps;
// The application whose events this thread serves, or 0 on other threads. lineShutdown compares it
// with its handle so that a callback doesn't wait for its own thread to end.
thread_local HLINEAPP t_serving = 0;

// Sends a request and takes the leading result off the answer, leaving r at the first field after
// it. The return value tells whether the exchange worked, not whether the phone agreed: a refusal
// returns true with a nonzero result, so callers that read further fields test both. The reader is
// set up again here because reply is filled only by LinkCall.
bool Call(uint32_t op, const WireWriter& w, WireReader& r, std::vector<uint8_t>& reply,
          LONG* result) {
    if (!LinkCall(op, w, reply)) {
        *result = LINEERR_OPERATIONFAILED;
        return false;
    }
    r = WireReaderOf(reply);
    *result = (LONG)WireGetU32(r);
    return r.ok;
}

// For requests whose answer is used for its result alone. The flag two decides whether b is sent,
// since 0 is a valid second value and can't mean "none".
LONG Simple(uint32_t op, uint32_t a, uint32_t b = 0, bool two = false) {
    WireWriter w;
    WirePutU32(w, a);
    if (two) WirePutU32(w, b);
    std::vector<uint8_t> reply;
    WireReader r = WireReaderOf(reply);
    LONG result;
    Call(op, w, r, reply, &result);
    return result;
}

void Ended(App& a) {
    // The flag changes under the lock that the waiter holds while it tests it, so the notification
    // can't fall between that test and the wait.
    std::lock_guard<std::mutex> lock(a.lock);
    a.ended = true;
    a.ended_cv.notify_all();
}

// The body of an application's event thread. It asks for one event, runs the callback to its end
// and only then asks for the next, which is what keeps events in order. The shared_ptr is taken by
// value so that the record outlives its removal from g_apps.
void Serve(HLINEAPP app, std::shared_ptr<App> a) {
    t_serving = app;
    for (;;) {
        WireWriter w;
        WirePutU32(w, app);
        std::vector<uint8_t> reply;
        // Uses LinkCall directly because this answer starts with the kind of event, not with a
        // result that Call would take off. The request stays parked in the phone until there is
        // something to report.
        if (!LinkCall(OP_LINE_EVENT, w, reply)) return Ended(*a);
        WireReader r = WireReaderOf(reply);
        uint32_t kind = WireGetU32(r);
        uint32_t device = WireGetU32(r), msg = WireGetU32(r);
        uint32_t p1 = WireGetU32(r), p2 = WireGetU32(r), p3 = WireGetU32(r);
        // Kind 0 is the phone's sign that the application has ended. An answer that is cut short
        // ends the thread too, before any of its values reach the callback.
        if (!r.ok || kind == 0) return Ended(*a);
        // No lock is held here, so the callback can itself call lineShutdown. The 0 is the
        // instance value, which lineOpen doesn't take over from its caller.
        a->callback(device, msg, 0, p1, p2, p3);
    }
}

// Copies a text after the fixed record: size (bytes, with the terminator) and offset, or
// only the needed size when the buffer is too small.
void PutText(void* record, DWORD total, DWORD& used, DWORD& needed, const std::u16string& text,
             DWORD& size_field, DWORD& offset_field) {
    DWORD bytes = (DWORD)((text.size() + 1) * sizeof(char16_t));
    // needed grows even when the text is left out, while used doesn't. With 20 bytes spare, a text
    // of 3 characters (8 bytes) goes in and one of 6 (14 bytes) doesn't: used grows by 8, needed
    // by 22. Callers detect a missing text by needed > total.
    needed += bytes;
    if (used + bytes > total) {
        size_field = offset_field = 0;
        return;
    }
    memcpy((BYTE*)record + used, text.c_str(), bytes);
    size_field = bytes;
    offset_field = used;
    used += bytes;
}

bool Fits(DWORD total, size_t fixed) {
    return total >= fixed;
}

} // namespace

LONG lineInitializeEx(HLINEAPP* app, HINSTANCE, LINECALLBACK callback, LPCWSTR, DWORD* devices,
                      DWORD* api_version, LINEINITIALIZEEXPARAMS* params) {
    if (!app || !devices || !params || !callback) return LINEERR_INVALPOINTER;
    if (params->dwTotalSize < sizeof(LINEINITIALIZEEXPARAMS)) return LINEERR_STRUCTURETOOSMALL;
    *app = 0;
    *devices = 0;
    std::vector<uint8_t> reply;
    WireReader r = WireReaderOf(reply);
    LONG result;
    // Stops on a failed exchange and on a refusal alike; *app and *devices are already 0 by then.
    if (!Call(OP_LINE_INIT, WireWriter{}, r, reply, &result) || result) return result;
    HLINEAPP handle = WireGetU32(r);
    DWORD count = WireGetU32(r);
    if (!r.ok) return LINEERR_OPERATIONFAILED;
    // Lowers a version above 0x20000 and leaves a lower one as the caller gave it.
    if (api_version && *api_version > 0x20000) *api_version = 0x20000;
    auto a = std::make_shared<App>();
    a->callback = callback;
    {
        // The entry and its thread are made under one lock, so an application that lineShutdown
        // finds in the map has its thread already started.
        std::lock_guard<std::mutex> lock(g_lock);
        g_apps[handle] = a;
        // Detached, because a callback may shut down its own application and a thread can't join
        // itself. lineShutdown waits on ended_cv instead.
        std::thread(Serve, handle, a).detach();
    }
    *app = handle;
    *devices = count;
    return 0;
}

LONG lineShutdown(HLINEAPP app) {
    std::shared_ptr<App> a;
    {
        // The entry is taken out first, so a second shutdown of the same handle fails at once. The
        // lock is released before the request and the wait below.
        std::lock_guard<std::mutex> lock(g_lock);
        auto it = g_apps.find(app);
        if (it == g_apps.end()) return LINEERR_OPERATIONFAILED;
        a = it->second;
        g_apps.erase(it);
    }
    // Must come before the wait: ending the application in the phone is what answers the parked
    // event request with kind 0 and lets Serve return.
    LONG result = Simple(OP_LINE_SHUTDOWN, app);
    // The callback in progress returns first; from inside it the thread ends by itself.
    if (t_serving != app) {
        std::unique_lock<std::mutex> lock(a->lock);
        // The condition also covers a thread that ended before this point, when the notification
        // has already gone by.
        a->ended_cv.wait(lock, [&] { return a->ended; });
    }
    return result;
}

LONG lineNegotiateAPIVersion(HLINEAPP app, DWORD device, DWORD low, DWORD high, DWORD* version,
                             void*) {
    if (!version) return LINEERR_INVALPOINTER;
    // Asks for the capabilities just to learn whether the phone accepts the device number; the
    // rest of the answer is dropped.
    LONG r = Simple(OP_LINE_CAPS, device);
    (void)app;
    if (r) return r;
    // The caller's range must meet 0x10003 to 0x20000. A high of 0x30000 then yields 0x20000, and
    // a high of 0x10004 yields 0x10004.
    if (low > 0x20000 || high < 0x10003) return LINEERR_OPERATIONFAILED;
    *version = std::min<DWORD>(high, 0x20000);
    return 0;
}

LONG lineGetDevCaps(HLINEAPP, DWORD device, DWORD, DWORD, LINEDEVCAPS* caps) {
    if (!caps) return LINEERR_INVALPOINTER;
    DWORD total = caps->dwTotalSize;
    if (!Fits(total, sizeof(LINEDEVCAPS))) return LINEERR_STRUCTURETOOSMALL;
    WireWriter w;
    WirePutU32(w, device);
    std::vector<uint8_t> reply;
    WireReader r = WireReaderOf(reply);
    LONG result;
    if (!Call(OP_LINE_CAPS, w, r, reply, &result) || result) return result;
    std::u16string name = WireGetStr16(r);
    DWORD media = WireGetU32(r), addresses = WireGetU32(r);
    // Tested before the record is cleared, so a broken answer leaves the caller's data as it was.
    if (!r.ok) return LINEERR_OPERATIONFAILED;
    memset(caps, 0, total);
    caps->dwTotalSize = total;
    caps->dwMediaModes = media;
    caps->dwNumAddresses = addresses;
    DWORD used = sizeof(LINEDEVCAPS), needed = sizeof(LINEDEVCAPS);
    PutText(caps, total, used, needed, name, caps->dwLineNameSize, caps->dwLineNameOffset);
    // A name that doesn't fit is no error: the call still returns 0, and the caller has to compare
    // dwNeededSize with dwTotalSize.
    caps->dwUsedSize = needed > total ? (DWORD)sizeof(LINEDEVCAPS) : used;
    caps->dwNeededSize = needed;
    return 0;
}

LONG lineOpen(HLINEAPP app, DWORD device, HLINE* line, DWORD, DWORD, DWORD_PTR, DWORD privileges,
              DWORD media, const LINECALLPARAMS*) {
    if (!line) return LINEERR_INVALPOINTER;
    *line = 0;
    WireWriter w;
    WirePutU32(w, app);
    WirePutU32(w, device);
    WirePutU32(w, privileges);
    WirePutU32(w, media);
    std::vector<uint8_t> reply;
    WireReader r = WireReaderOf(reply);
    LONG result;
    if (!Call(OP_LINE_OPEN, w, r, reply, &result) || result) return result;
    *line = WireGetU32(r);
    return r.ok ? 0 : LINEERR_OPERATIONFAILED;
}

LONG lineClose(HLINE line) {
    return Simple(OP_LINE_CLOSE, line);
}

LONG lineGetNewCalls(HLINE line, DWORD, DWORD, LINECALLLIST* list) {
    if (!list) return LINEERR_INVALPOINTER;
    DWORD total = list->dwTotalSize;
    if (!Fits(total, sizeof(LINECALLLIST))) return LINEERR_STRUCTURETOOSMALL;
    WireWriter w;
    WirePutU32(w, line);
    std::vector<uint8_t> reply;
    WireReader r = WireReaderOf(reply);
    LONG result;
    if (!Call(OP_LINE_CALLS, w, r, reply, &result) || result) return result;
    uint32_t n = WireGetU32(r);
    std::vector<HCALL> calls;
    // Testing r.ok in the loop stops it early when the count promises more calls than the answer
    // holds.
    for (uint32_t i = 0; i < n && r.ok; i++)
        calls.push_back(WireGetU32(r));
    if (!r.ok) return LINEERR_OPERATIONFAILED;
    memset(list, 0, total);
    list->dwTotalSize = total;
    DWORD bytes = (DWORD)(calls.size() * sizeof(HCALL));
    list->dwNeededSize = (DWORD)sizeof(LINECALLLIST) + bytes;
    list->dwUsedSize = sizeof(LINECALLLIST);
    // The list is given whole or not at all. When it doesn't fit, the count stays 0 from the
    // memset and dwNeededSize tells how much to allocate.
    if (list->dwNeededSize <= total) {
        list->dwCallsNumEntries = (DWORD)calls.size();
        list->dwCallsSize = bytes;
        list->dwCallsOffset = sizeof(LINECALLLIST);
        // An empty vector may return a null data(), which memcpy must not be given even for 0
        // bytes.
        if (bytes) memcpy((BYTE*)list + sizeof(LINECALLLIST), calls.data(), bytes);
        list->dwUsedSize = list->dwNeededSize;
    }
    return 0;
}

LONG lineGetCallInfo(HCALL call, LINECALLINFO* info) {
    if (!info) return LINEERR_INVALPOINTER;
    DWORD total = info->dwTotalSize;
    if (!Fits(total, sizeof(LINECALLINFO))) return LINEERR_STRUCTURETOOSMALL;
    WireWriter w;
    WirePutU32(w, call);
    std::vector<uint8_t> reply;
    WireReader r = WireReaderOf(reply);
    LONG result;
    if (!Call(OP_LINE_INFO, w, r, reply, &result) || result) return result;
    HLINE line = WireGetU32(r);
    DWORD media = WireGetU32(r), flags = WireGetU32(r);
    std::u16string number = WireGetStr16(r), name = WireGetStr16(r);
    DWORD reason = WireGetU32(r);
    if (!r.ok) return LINEERR_OPERATIONFAILED;
    memset(info, 0, total);
    info->dwTotalSize = total;
    info->hLine = line;
    info->dwMediaMode = media;
    info->dwCallerIDFlags = flags;
    info->dwReason = reason;
    DWORD used = sizeof(LINECALLINFO), needed = sizeof(LINECALLINFO);
    // A text without its flag is neither stored nor counted in dwNeededSize.
    if (flags & LINECALLPARTYID_ADDRESS)
        PutText(info, total, used, needed, number, info->dwCallerIDSize, info->dwCallerIDOffset);
    if (flags & LINECALLPARTYID_NAME)
        PutText(info, total, used, needed, name, info->dwCallerIDNameSize,
                info->dwCallerIDNameOffset);
    // One text may have fitted and the other not, so both are withdrawn.
    if (needed > total) {
        // Too small for the variable part: the fixed record and the size it needs.
        info->dwCallerIDSize = info->dwCallerIDOffset = 0;
        info->dwCallerIDNameSize = info->dwCallerIDNameOffset = 0;
        used = sizeof(LINECALLINFO);
    }
    info->dwUsedSize = used;
    info->dwNeededSize = needed;
    return 0;
}

LONG lineSetCallPrivilege(HCALL call, DWORD privilege) {
    // The true makes Simple send the privilege even when it is 0.
    return Simple(OP_LINE_PRIVILEGE, call, privilege, true);
}

LONG lineTranslateAddress(HLINEAPP, DWORD, DWORD, LPCWSTR address, DWORD, DWORD,
                          LINETRANSLATEOUTPUT* out) {
    if (!address || !out) return LINEERR_INVALPOINTER;
    DWORD total = out->dwTotalSize;
    if (!Fits(total, sizeof(LINETRANSLATEOUTPUT))) return LINEERR_STRUCTURETOOSMALL;
    std::u16string displayable = address, dialable;
    // Drops the characters used for layout and keeps all others: "+1 (23) 45-67" becomes
    // "+1234567". The displayable text stays as given.
    for (char16_t c : displayable)
        if (c != u' ' && c != u'-' && c != u'.' && c != u'(' && c != u')') dialable += c;
    memset(out, 0, total);
    out->dwTotalSize = total;
    DWORD used = sizeof(LINETRANSLATEOUTPUT), needed = sizeof(LINETRANSLATEOUTPUT);
    // Sizes and offsets go to locals first and reach the record only if both texts fit.
    DWORD d_size = 0, d_off = 0, s_size = 0, s_off = 0;
    PutText(out, total, used, needed, dialable, d_size, d_off);
    PutText(out, total, used, needed, displayable, s_size, s_off);
    if (needed <= total) {
        out->dwDialableStringSize = d_size;
        out->dwDialableStringOffset = d_off;
        out->dwDisplayableStringSize = s_size;
        out->dwDisplayableStringOffset = s_off;
        out->dwUsedSize = used;
    } else {
        out->dwUsedSize = sizeof(LINETRANSLATEOUTPUT);
    }
    out->dwNeededSize = needed;
    return 0;
}

LONG lineMakeCall(HLINE line, HCALL* call, LPCWSTR dialable, DWORD, const LINECALLPARAMS* params) {
    if (!call || !dialable) return LINEERR_INVALPOINTER;
    *call = 0;
    std::u16string displayable;
    DWORD bearer = LINEBEARERMODE_VOICE, media = LINEMEDIAMODE_INTERACTIVEVOICE, flags = 0,
          mode = 0;
    if (params) {
        if (params->dwTotalSize < sizeof(LINECALLPARAMS)) return LINEERR_STRUCTURETOOSMALL;
        bearer = params->dwBearerMode;
        media = params->dwMediaMode;
        flags = params->dwCallParamFlags;
        mode = params->dwAddressMode;
        DWORD off = params->dwDisplayableAddressOffset, size = params->dwDisplayableAddressSize;
        // Compares by subtraction because off + size could wrap: 16 + 0xFFFFFFF8 is 8 in 32 bits.
        // The test of off comes first so that the subtraction can't go below 0. A range outside
        // the record is ignored and the call is made without a displayable text.
        if (size && off <= params->dwTotalSize && size <= params->dwTotalSize - off) {
            const char16_t* text = (const char16_t*)((const BYTE*)params + off);
            size_t n = size / sizeof(char16_t);
            // Strips trailing zeros, so a size with or without the terminator gives the same text:
            // 8 or 10 bytes for four characters.
            while (n && !text[n - 1])
                n--;
            displayable.assign(text, n);
        }
    }
    WireWriter w;
    WirePutU32(w, line);
    WirePutStr16(w, dialable);
    WirePutStr16(w, displayable);
    WirePutU32(w, bearer);
    WirePutU32(w, media);
    WirePutU32(w, flags);
    WirePutU32(w, mode);
    std::vector<uint8_t> reply;
    WireReader r = WireReaderOf(reply);
    LONG result;
    // Unlike the other requests, a nonzero result isn't a reason to stop here: above 0 it is the
    // request id of a call under way.
    if (!Call(OP_LINE_MAKE, w, r, reply, &result)) return result;
    HCALL made = WireGetU32(r);
    if (result > 0) *call = made;
    return result;
}

LONG lineDrop(HCALL call, LPCSTR, DWORD) {
    // Success is a request id above 0, so callers must not test this result against 0.
    return Simple(OP_LINE_DROP, call);
}

LONG lineDeallocateCall(HCALL call) {
    return Simple(OP_LINE_DEALLOCATE, call);
}
