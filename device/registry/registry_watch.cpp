// Watches: each remembers the value as it last saw it, and after every committed write
// to its key compares that with the value now there.
#include "registry/registry_watch.h"

#include "core/device.h"
#include "registry/registry_ops.h"
#include "registry/registry_tree.h"
#include "registry/state.h"

#include <algorithm>
#include <map>

namespace {

struct Seen {
    bool exists = false;
    RegValueData value;
};

struct RegWatch {
    uint32_t pid = 0;
    std::u16string path; // folded key path
    std::u16string fold; // folded value name
    uint32_t hwnd = 0, msg = 0, user_data = 0;
    bool has_cond = false;
    RegCondition cond;
    Seen seen;
    uint32_t idle_ms = 0, max_ms = 0; // batching, both 0 when off
    bool pending = false;
    uint64_t first_change = 0, last_change = 0;
};

// By handle: handles grow, so this is also the order of registration.
std::map<uint32_t, RegWatch> g_watches;

bool Number(const Seen& s, uint32_t* out) {
    *out = 0;
    return s.exists && RegValueAsDword(s.value.type, s.value.data.data(), s.value.data.size(), out);
}

bool Same(const Seen& a, const Seen& b) {
    return a.exists == b.exists &&
           (!a.exists || (a.value.type == b.value.type && a.value.data == b.value.data));
}

bool Fires(const RegWatch& w, const Seen& before, const Seen& now) {
    if (!w.has_cond) return !Same(before, now);
    uint32_t mask = w.cond.mask ? w.cond.mask : 0xFFFFFFFFu;
    uint32_t a, b;
    bool a_num = Number(before, &a), b_num = Number(now, &b);
    if (w.cond.comparison == REG_CT_ANYCHANGE) {
        // A missing value counts as 0 against a number; texts compare whole.
        if (a_num || b_num) return (a & mask) != (b & mask);
        return !Same(before, now);
    }
    if (!b_num || (a_num && (a & mask) == (b & mask))) return false;
    uint32_t v = b & mask, t = w.cond.target;
    switch (w.cond.comparison) {
    case REG_CT_EQUAL:
        return v == t;
    case REG_CT_NOT_EQUAL:
        return v != t;
    case REG_CT_GREATER:
        return v > t;
    case REG_CT_GREATER_OR_EQUAL:
        return v >= t;
    case REG_CT_LESS:
        return v < t;
    case REG_CT_LESS_OR_EQUAL:
        return v <= t;
    }
    return false;
}

Seen Look(const RegWatch& w) {
    Seen s;
    s.exists = RegTreeGetByPath(w.path, w.fold, &s.value);
    return s;
}

void Post(const RegWatch& w) {
    uint32_t v;
    Number(w.seen, &v);
    if (DevicePostMessage) DevicePostMessage(w.hwnd, w.msg, v, (int64_t)w.user_data);
}

// When a held-back change goes out: after idle_ms without a change, or max_ms after the
// first change held back; a bound of 0 does not apply (both 0: at once).
uint64_t DueTick(const RegWatch& w) {
    uint64_t due = w.idle_ms || w.max_ms ? UINT64_MAX : w.last_change;
    if (w.idle_ms) due = std::min(due, w.last_change + w.idle_ms);
    if (w.max_ms) due = std::min(due, w.first_change + w.max_ms);
    return due;
}

void Check(RegWatch& w) {
    Seen now = Look(w);
    bool fires = Fires(w, w.seen, now);
    w.seen = std::move(now);
    if (!fires) return;
    if (!w.idle_ms && !w.max_ms) {
        Post(w);
        return;
    }
    uint64_t tick = DeviceTick();
    if (!w.pending) w.first_change = tick;
    w.pending = true;
    w.last_change = tick;
    DeviceSchedule(DueTick(w), RegWatchRunDue);
}

bool Below(const std::u16string& path, const std::u16string& top) {
    return path.size() >= top.size() && path.compare(0, top.size(), top) == 0 &&
           (path.size() == top.size() || path[top.size()] == u'\\');
}

} // namespace

uint32_t RegWatchAdd(uint32_t pid, uint64_t key, std::u16string_view subkey,
                     std::u16string_view name, uint32_t hwnd, uint32_t msg, uint32_t user_data,
                     const RegCondition* cond, uint32_t* handle) {
    if (!hwnd || name.size() > REG_MAX_VALUE_NAME) return ERROR_INVALID_PARAMETER;
    if (cond && cond->comparison > REG_CT_LESS_OR_EQUAL) return ERROR_INVALID_PARAMETER;
    RegWatch w;
    if (uint32_t e = RegTreeJoinPath(key, subkey, &w.path)) return e;
    w.pid = pid;
    w.fold = RegFold(name);
    w.hwnd = hwnd;
    w.msg = msg;
    w.user_data = user_data;
    w.has_cond = cond != nullptr;
    if (cond) w.cond = *cond;
    w.seen = Look(w);
    *handle = DeviceNewHandleValue();
    g_watches[*handle] = std::move(w);
    return ERROR_SUCCESS;
}

uint32_t RegWatchClose(uint32_t handle) {
    return g_watches.erase(handle) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

uint32_t RegWatchBatch(uint32_t handle, uint32_t idle_ms, uint32_t max_ms) {
    auto it = g_watches.find(handle);
    if (it == g_watches.end()) return ERROR_INVALID_HANDLE;
    it->second.idle_ms = idle_ms;
    it->second.max_ms = max_ms;
    // Turning batching off lets a change held back go out at once.
    if (it->second.pending) DeviceSchedule(DeviceTick(), RegWatchRunDue);
    return ERROR_SUCCESS;
}

void RegWatchEndProcess(uint32_t pid) {
    for (auto it = g_watches.begin(); it != g_watches.end();)
        it = it->second.pid == pid ? g_watches.erase(it) : std::next(it);
}

void RegWatchClear() {
    g_watches.clear();
}

size_t RegWatchCount() {
    return g_watches.size();
}

void RegWatchValueChanged(const std::u16string& path, const std::u16string& fold) {
    // Copy the handles: a posted message may lead to a watch being closed.
    std::vector<uint32_t> handles;
    for (auto& [h, w] : g_watches)
        if (w.path == path && w.fold == fold) handles.push_back(h);
    for (uint32_t h : handles) {
        auto it = g_watches.find(h);
        if (it != g_watches.end()) Check(it->second);
    }
}

void RegWatchKeyDeleted(const std::u16string& path) {
    std::vector<uint32_t> handles;
    for (auto& [h, w] : g_watches)
        if (Below(w.path, path)) handles.push_back(h);
    for (uint32_t h : handles) {
        auto it = g_watches.find(h);
        if (it != g_watches.end()) Check(it->second);
    }
}

void RegWatchRunDue() {
    uint64_t tick = DeviceTick();
    std::vector<uint32_t> due;
    for (auto& [h, w] : g_watches)
        if (w.pending && tick >= DueTick(w)) due.push_back(h);
    for (uint32_t h : due) {
        auto it = g_watches.find(h);
        if (it == g_watches.end()) continue;
        it->second.pending = false;
        Post(it->second);
    }
}
