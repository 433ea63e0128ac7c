// The names of events and mutexes: one table for every program of the phone.
#include "objects/objects.h"

#include "base/errors.h"
#include "kernel/kernel_ops.h"

#include <map>

namespace {

// Maps each name to one object, whatever its kind, so an event and a mutex cannot hold the same
// name. Creates call NameOpenExisting first and use NameAdd only when it returns false; the
// released callbacks call NameRemove. Names match exactly, including case.
struct Named {
    DevHandleKind kind;
    uint32_t obj;
};
std::map<std::u16string, Named> g_names;

} // namespace

// True means a reply is already written, even for the wrong kind, so the caller must not write
// another.
bool NameOpenExisting(uint32_t pid, DevHandleKind kind, const std::u16string& name,
                      WireWriter& out) {
    auto it = g_names.find(name);
    if (it == g_names.end()) return false;
    if (it->second.kind != kind)
        KernPutCreated(out, KernCreated{ERROR_INVALID_HANDLE, 0});
    else
        KernPutCreated(out,
                       KernCreated{ERROR_ALREADY_EXISTS, HandleCreate(pid, kind, it->second.obj)});
    return true;
}

void NameAdd(const std::u16string& name, DevHandleKind kind, uint32_t obj) {
    g_names[name] = Named{kind, obj};
}

// The table is keyed by name, so finding an object means walking it all; an unnamed object matches
// nothing.
void NameRemove(DevHandleKind kind, uint32_t obj) {
    for (auto it = g_names.begin(); it != g_names.end();) {
        if (it->second.kind == kind && it->second.obj == obj)
            it = g_names.erase(it);
        else
            ++it;
    }
}

bool NameFind(const std::u16string& name, DevHandleKind* kind, uint32_t* obj) {
    auto it = g_names.find(name);
    if (it == g_names.end()) return false;
    *kind = it->second.kind;
    *obj = it->second.obj;
    return true;
}
