// Events: manual or auto reset, set, reset and pulsed by any program holding a handle.
#include "objects/objects.h"

#include "base/errors.h"
#include "core/device.h"
#include "kernel/kernel_ops.h"
#include "kernel/sync.h"

#include <map>

namespace {

// Generous for any program, small enough that one cannot fill the phone.
constexpr int kEventsPerProgram = 4096;

// One event's state, kept until EventReleased runs for its object. When manual is false, the wait
// that takes the event clears signaled through EventAcquire; when true, it stays set until a reset
// or the end of a pulse.
struct Event {
    bool manual = false;
    bool signaled = false;
    uint32_t creator = 0;                   // pid, charged for it while it exists
    void (*on_set)(uint32_t obj) = nullptr; // the phone's own event: told of every set
};
std::map<uint32_t, Event> g_events;
// Events the phone makes itself through EventCreateHeld are not counted here.
std::map<uint32_t, int> g_events_of; // pid -> events it created that still exist
// Shared by OpEventCreate and EventCreateHeld, so their object numbers do not collide.
uint32_t g_next_event = 1;

bool EventSignaled(uint32_t obj, uint32_t) {
    auto it = g_events.find(obj);
    return it != g_events.end() && it->second.signaled;
}

// Taking an auto-reset event uses up its signal, so one set lets one wait through.
void EventAcquire(uint32_t obj, uint32_t) {
    auto it = g_events.find(obj);
    if (it != g_events.end() && !it->second.manual) it->second.signaled = false;
}

void EventReleased(uint32_t obj) {
    auto it = g_events.find(obj);
    // The creator gets the charge back, whichever program held the event last. This must come
    // before the erase below, which destroys the entry that names the creator.
    if (it != g_events.end() && --g_events_of[it->second.creator] <= 0)
        g_events_of.erase(it->second.creator);
    g_events.erase(obj);
    NameRemove(HK_EVENT, obj);
}

uint32_t OpEventCreate(DevConn& c, WireReader& in, WireWriter& out) {
    KernEventCreate request = KernGetEventCreate(in);
    bool manual = request.manual != 0;
    bool initial = request.initial != 0;
    const std::u16string& name = request.name;
    if (!in.ok) return LINK_BAD_REQUEST;
    // Comes before the limit, so a program at its limit can still open an existing event; opening
    // is not charged.
    if (!name.empty() && NameOpenExisting(c.pid, HK_EVENT, name, out)) return LINK_OK;
    if (g_events_of[c.pid] >= kEventsPerProgram) {
        KernPutCreated(out, KernCreated{ERROR_NOT_ENOUGH_MEMORY, 0});
        return LINK_OK;
    }
    uint32_t obj = g_next_event++;
    g_events[obj] = Event{manual, initial, c.pid};
    g_events_of[c.pid]++;
    if (!name.empty()) NameAdd(name, HK_EVENT, obj);
    KernPutCreated(out, KernCreated{ERROR_SUCCESS, HandleCreate(c.pid, HK_EVENT, obj)});
    return LINK_OK;
}

uint32_t Modify(uint32_t handle, uint32_t func) {
    DevHandleKind kind;
    uint32_t obj;
    if (!HandleLookup(handle, &kind, &obj) || kind != HK_EVENT) return ERROR_INVALID_HANDLE;
    Event& e = g_events[obj];
    switch (func) {
    case EVENT_SET:
        e.signaled = true;
        // Called with signaled already true, so the callback can clear it with EventResetObject.
        if (e.on_set) e.on_set(obj);
        break;
    case EVENT_RESET:
        e.signaled = false;
        break;
    case EVENT_PULSE:
        // Only the threads waiting now may see it.
        e.signaled = true;
        // Must run before signaled is cleared below, or the waiting threads would never see the
        // pulse.
        WaitsSettle(HK_EVENT, obj);
        if (e.on_set) e.on_set(obj);
        e.signaled = false;
        break;
    default:
        // Returns with the event unchanged and without the DeviceKick below.
        return ERROR_INVALID_PARAMETER;
    }
    DeviceKick();
    return ERROR_SUCCESS;
}

uint32_t OpEventModify(DevConn&, WireReader& in, WireWriter& out) {
    KernHandleArg request = KernGetHandleArg(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    LinkPutError(out, LinkError{Modify(request.handle, request.arg)});
    return LINK_OK;
}

void RegisterEvents(uint32_t) {
    DevHandleKindOps ops;
    ops.signaled = EventSignaled;
    ops.acquire = EventAcquire;
    ops.released = EventReleased;
    HandleRegisterKind(HK_EVENT, ops);
}

// Two programs sharing one event count as 1 in events and 2 in event_handles.
std::string EventsStatus() {
    int handles = 0;
    for (const auto& [obj, e] : g_events)
        handles += HandleCount(HK_EVENT, obj);
    return "events " + std::to_string(g_events.size()) + "\nevent_handles " +
           std::to_string(handles) + "\n";
}

DEVICE_HOOK(HOOK_START, 10, RegisterEvents);
DEVICE_OP(OP_EVENT_CREATE, "event.create", OpEventCreate);
DEVICE_OP(OP_EVENT_MODIFY, "event.modify", OpEventModify);
DEVICE_STATUS(EventsStatus);

} // namespace

// Takes an object number, not a handle, and ignores one that no longer exists. It does not call
// on_set, which is told only of sets and pulses made through Modify.
void EventSetObject(uint32_t obj) {
    auto it = g_events.find(obj);
    if (it == g_events.end()) return;
    it->second.signaled = true;
    WaitsSettle(HK_EVENT, obj);
    DeviceKick();
}

// The name must be free, because NameAdd replaces an entry already there. Creator 0 marks the
// event as the phone's own.
uint32_t EventCreateHeld(const std::u16string& name, bool manual, void (*on_set)(uint32_t obj)) {
    uint32_t obj = g_next_event++;
    g_events[obj] = Event{manual, false, 0, on_set};
    NameAdd(name, HK_EVENT, obj);
    // The phone's own handle: it is never closed, so the name lives as long as the phone.
    HandleCreate(0, HK_EVENT, obj);
    return obj;
}

void EventResetObject(uint32_t obj) {
    auto it = g_events.find(obj);
    if (it != g_events.end()) it->second.signaled = false;
}
