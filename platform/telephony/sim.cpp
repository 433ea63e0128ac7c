// The SIM phone book over the phone's card. With SIM_INIT_SIMCARD_NOTIFICATIONS a thread
// of this program waits on the phone for the card's notifications and runs the callback.
#include "telephony.h"

#include "base/errors.h"
#include "ipc/link.h"
#include "telephony/line_ops.h"

#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// One record for each open handle, shared by g_sims and the serving thread, so it outlives its
// removal from the map while Serve still uses it. The callback, param and serving are set before
// the thread starts and not changed after; lock guards ended.
struct Sim {
    SIMCALLBACK callback = nullptr;
    DWORD param = 0;
    std::mutex lock;
    std::condition_variable ended_cv;
    bool serving = false, ended = false;
};

// Guards g_sims and is held just for the map access. It is released before a link call or a wait,
// so a slow phone does not block work on other handles.
std::mutex g_lock;
std::map<HSIM, std::shared_ptr<Sim>> g_sims;
// The handle whose notifications this thread delivers, 0 on other threads. SimDeinitialize reads
// it to tell that it was called from inside the callback.
thread_local HSIM t_serving = 0;

// Asks for one event at a time and runs the callback on this thread. A failed link, a short reply
// or kind 0 ends the loop. The callback gets the address of a local, so that pointer is good just
// for the duration of the call.
void Serve(HSIM h, std::shared_ptr<Sim> s) {
    t_serving = h;
    for (;;) {
        WireWriter w;
        WirePutU32(w, h);
        std::vector<uint8_t> reply;
        bool ok = LinkCall(OP_SIM_EVENT, w, reply);
        WireReader r = WireReaderOf(reply);
        uint32_t kind = WireGetU32(r), code = WireGetU32(r), position = WireGetU32(r);
        if (!ok || !r.ok || kind == 0) break;
        s->callback(code, &position, sizeof position, s->param);
    }
    // Setting ended under the lock keeps a waiter from missing the notification between testing
    // the flag and going to sleep.
    std::lock_guard<std::mutex> lock(s->lock);
    s->ended = true;
    s->ended_cv.notify_all();
}

// Leaves r just past the leading HRESULT, so the caller goes on with the payload. A dead link and
// a reply too short for the HRESULT both become E_FAIL.
HRESULT Answer(uint32_t op, const WireWriter& w, std::vector<uint8_t>& reply, WireReader& r) {
    if (!LinkCall(op, w, reply)) return E_FAIL;
    r = WireReaderOf(reply);
    HRESULT hr = (HRESULT)WireGetU32(r);
    return r.ok ? hr : E_FAIL;
}

// Here chars counts the terminator and must be at least 1, since 0 - 1 would wrap. With 256, a
// text of 300 units is cut to 255 and a zero.
void CopyText(WCHAR* dst, size_t chars, const std::u16string& src) {
    size_t n = std::min(src.size(), chars - 1);
    memcpy(dst, src.data(), n * sizeof(WCHAR));
    dst[n] = 0;
}

} // namespace

HRESULT SimInitialize(DWORD flags, SIMCALLBACK callback, DWORD param, HSIM* sim) {
    if (!sim) return E_INVALIDARG;
    *sim = 0;
    WireWriter w;
    WirePutU32(w, flags);
    std::vector<uint8_t> reply;
    WireReader r{};
    HRESULT hr = Answer(OP_SIM_INIT, w, reply, r);
    if (FAILED(hr)) return hr;
    HSIM h = WireGetU32(r);
    if (!r.ok || !h) return E_FAIL;
    auto s = std::make_shared<Sim>();
    s->callback = callback;
    s->param = param;
    s->serving = (flags & SIM_INIT_SIMCARD_NOTIFICATIONS) && callback;
    {
        // The handle is registered before the thread starts, so a callback that closes it at once
        // finds it in the map.
        std::lock_guard<std::mutex> lock(g_lock);
        g_sims[h] = s;
    }
    if (s->serving) std::thread(Serve, h, s).detach();
    *sim = h;
    return S_OK;
}

HRESULT SimDeinitialize(HSIM sim) {
    std::shared_ptr<Sim> s;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        auto it = g_sims.find(sim);
        if (it == g_sims.end()) return E_INVALIDARG;
        s = it->second;
        // Erased before the phone is asked, so the handle is gone here even if the call fails, and
        // a second close gets E_INVALIDARG.
        g_sims.erase(it);
    }
    WireWriter w;
    WirePutU32(w, sim);
    std::vector<uint8_t> reply;
    WireReader r{};
    HRESULT hr = Answer(OP_SIM_DEINIT, w, reply, r);
    // Waits until Serve has left its loop, so the callback no longer runs once this returns. On
    // the serving thread itself the wait would be for its own end and would hang, so it is
    // skipped.
    if (s->serving && t_serving != sim) {
        std::unique_lock<std::mutex> lock(s->lock);
        s->ended_cv.wait(lock, [&] { return s->ended; });
    }
    return hr;
}

HRESULT SimGetPhonebookStatus(HSIM sim, DWORD location, DWORD* used, DWORD* total) {
    if (!used || !total) return E_INVALIDARG;
    *used = *total = 0;
    WireWriter w;
    WirePutU32(w, sim);
    WirePutU32(w, location);
    std::vector<uint8_t> reply;
    WireReader r{};
    HRESULT hr = Answer(OP_SIM_STATUS, w, reply, r);
    if (FAILED(hr)) return hr;
    *used = WireGetU32(r);
    *total = WireGetU32(r);
    return r.ok ? S_OK : E_FAIL;
}

HRESULT SimReadPhonebookEntry(HSIM sim, DWORD location, DWORD index, SIMPHONEBOOKENTRY* entry) {
    if (!entry || entry->cbSize < sizeof(SIMPHONEBOOKENTRY)) return E_INVALIDARG;
    WireWriter w;
    WirePutU32(w, sim);
    WirePutU32(w, location);
    WirePutU32(w, index);
    std::vector<uint8_t> reply;
    WireReader r{};
    HRESULT hr = Answer(OP_SIM_READ, w, reply, r);
    if (FAILED(hr)) return hr;
    std::u16string number = WireGetStr16(r), name = WireGetStr16(r);
    // Both texts are read before the entry is touched, so a short reply leaves it unchanged. On
    // success the other fields keep the caller's values.
    if (!r.ok) return E_FAIL;
    CopyText(entry->lpszAddress, MAX_LENGTH_ADDRESS, number);
    CopyText(entry->lpszText, MAX_LENGTH_PHONEBOOKENTRYTEXT, name);
    return S_OK;
}
