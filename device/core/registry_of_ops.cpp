// The tables that areas fill at start-up: request handlers and lifecycle hooks.
#include "core/device.h"

#include <algorithm>
#include <unordered_map>

namespace {

struct OpEntry {
    const char* name;
    DevOpHandler handler;
};

// Built on first use, so that registrations made during static initialisation of other source
// files, as DEVICE_HOOK at namespace scope does, cannot reach the table before it is constructed.
// The hook and status tables follow the same pattern.
std::unordered_map<uint32_t, OpEntry>& Ops() {
    static std::unordered_map<uint32_t, OpEntry> ops;
    return ops;
}

struct HookEntry {
    int order;
    void (*fn)(uint32_t);
};

std::vector<HookEntry>& Hooks(DevHook hook) {
    static std::vector<HookEntry> hooks[HOOK_COUNT];
    return hooks[hook];
}

} // namespace

void DeviceRegisterOp(uint32_t op, const char* name, DevOpHandler handler) {
    // Registering an op again replaces its earlier handler and name.
    Ops()[op] = OpEntry{name, handler};
}

DevOpHandler DeviceFindOp(uint32_t op) {
    auto it = Ops().find(op);
    return it == Ops().end() ? nullptr : it->second.handler;
}

const char* DeviceOpName(uint32_t op) {
    auto it = Ops().find(op);
    return it == Ops().end() ? "?" : it->second.name;
}

void DeviceRegisterHook(DevHook hook, int order, void (*fn)(uint32_t)) {
    auto& v = Hooks(hook);
    v.push_back(HookEntry{order, fn});
    // Lower orders run first: with hooks at 0 and 100, a new 50 lands between them, and a second
    // 100 goes after the first.
    std::stable_sort(v.begin(), v.end(),
                     [](const HookEntry& a, const HookEntry& b) { return a.order < b.order; });
}

void DeviceRunHook(DevHook hook, uint32_t arg) {
    // Copy: a hook may register nothing, but be safe against growth while iterating.
    auto v = Hooks(hook);
    for (auto& h : v)
        h.fn(arg);
}

static std::vector<std::string (*)()>& StatusLines() {
    static std::vector<std::string (*)()> v;
    return v;
}

void DeviceRegisterStatus(std::string (*fn)()) {
    StatusLines().push_back(fn);
}

std::string DeviceStatusExtra() {
    std::string s;
    // Nothing is put between the parts, so each function ends its own text with a newline, as
    // HandlesStatus does.
    for (auto fn : StatusLines())
        s += fn();
    return s;
}
