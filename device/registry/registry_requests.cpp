// The registry's requests from programs, and its place in the phone's life: the
// database opens before the other areas start (so they can seed values) and closes at
// the end; a program's watches end with it.
#include "core/device.h"
#include "registry/registry_db.h"
#include "registry/registry_fail_writes.h"
#include "registry/registry_ops.h"
#include "registry/registry_tree.h"
#include "registry/registry_watch.h"

namespace {

// Carries registry requests from the wire to the registry tree or its watches and writes the
// answers back. The handlers share one shape: read the request, return LINK_BAD_REQUEST if it did
// not read whole, do the work, and put the outcome as an error inside a LINK_OK reply. Those that
// write ask RegWritesRefused before they touch the tree. The hooks open the database at start,
// close it at stop and drop a program's watches when it ends. Reply serves answers that are an
// error and nothing more.
uint32_t Reply(WireWriter& out, uint32_t error) {
    LinkPutError(out, LinkError{error});
    return LINK_OK;
}

uint32_t OpOpen(DevConn& c, WireReader& in, WireWriter& out) {
    RegOpenRequest request = RegGetOpenRequest(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    // Asking to create is refused even if the key exists already, since that is not looked up
    // first; a plain open still works.
    if (request.create && RegWritesRefused(c)) return Reply(out, ERROR_CANTWRITE);
    RegOpenReply reply;
    bool created = false;
    reply.error =
        RegTreeOpen(request.key, request.subkey, request.create != 0, &reply.key, &created);
    // created begins as false, so a failed open that leaves it alone also says
    // REG_OPENED_EXISTING_KEY. The disposition means something only when error is success.
    reply.disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    RegPutOpenReply(out, reply);
    return LINK_OK;
}

uint32_t OpGet(DevConn&, WireReader& in, WireWriter& out) {
    RegValueRef request = RegGetValueRef(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    RegValueData v;
    uint32_t e = RegTreeGet(request.key, request.subkey, request.name, &v);
    // Type and data go out on an error too, as RegTreeGet left them, so the error has to be looked
    // at first.
    RegPutValueReply(out, RegValueReply{e, v.type, std::move(v.data)});
    return LINK_OK;
}

uint32_t OpSet(DevConn& c, WireReader& in, WireWriter& out) {
    RegSetRequest request = RegGetSetRequest(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    if (RegWritesRefused(c)) return Reply(out, ERROR_CANTWRITE);
    // v and the data pointer refer into request, which lives until the handler returns.
    const RegValueRef& v = request.value;
    return Reply(out, RegTreeSet(v.key, v.subkey, v.name, request.type, request.data.data(),
                                 request.data.size()));
}

uint32_t OpDeleteValue(DevConn& c, WireReader& in, WireWriter& out) {
    RegKeyName request = RegGetKeyName(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    if (RegWritesRefused(c)) return Reply(out, ERROR_CANTWRITE);
    return Reply(out, RegTreeDeleteValue(request.key, u"", request.name));
}

uint32_t OpDeleteKey(DevConn& c, WireReader& in, WireWriter& out) {
    RegKeyName request = RegGetKeyName(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    if (RegWritesRefused(c)) return Reply(out, ERROR_CANTWRITE);
    // The request is read like that of OpDeleteValue, but here name is the key to delete under
    // request.key.
    return Reply(out, RegTreeDeleteKey(request.key, request.name));
}

uint32_t OpEnumKey(DevConn&, WireReader& in, WireWriter& out) {
    RegKeyIndex request = RegGetKeyIndex(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    RegEnumKeyReply reply;
    // Nothing is kept between calls: the caller names the position each time and counts up itself.
    reply.error = RegTreeEnumKey(request.key, request.index, &reply.name);
    RegPutEnumKeyReply(out, reply);
    return LINK_OK;
}

uint32_t OpEnumValue(DevConn&, WireReader& in, WireWriter& out) {
    RegKeyIndex request = RegGetKeyIndex(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    RegEnumValueReply reply;
    RegValueData v;
    reply.error = RegTreeEnumValue(request.key, request.index, &reply.name, &v);
    reply.type = v.type;
    reply.data = std::move(v.data);
    RegPutEnumValueReply(out, reply);
    return LINK_OK;
}

uint32_t OpCheckKey(DevConn&, WireReader& in, WireWriter& out) {
    RegKeyIndex request = RegGetKeyIndex(in, false);
    if (!in.ok) return LINK_BAD_REQUEST;
    // Of this request only the key is used, not an index.
    return Reply(out, RegTreeCheckKey(request.key));
}

uint32_t OpNotify(DevConn& c, WireReader& in, WireWriter& out) {
    RegNotifyRequest request = RegGetNotifyRequest(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    RegCondition cond;
    cond.comparison = request.comparison;
    cond.mask = request.mask;
    cond.target = request.target;
    RegNotifyReply reply;
    const RegValueRef& v = request.value;
    // The watch is tied to the caller's pid, which is how ProcessEnd finds it later. cond lives on
    // this stack frame, so a pointer to it must not be kept past the call; null means the request
    // had no condition.
    reply.error = RegWatchAdd(c.pid, v.key, v.subkey, v.name, request.hwnd, request.msg,
                              request.user, request.has_condition ? &cond : nullptr, &reply.handle);
    RegPutNotifyReply(out, reply);
    return LINK_OK;
}

uint32_t OpNotifyClose(DevConn&, WireReader& in, WireWriter& out) {
    RegNotifyBatch request = RegGetNotifyBatch(in, false);
    if (!in.ok) return LINK_BAD_REQUEST;
    // Closing goes by the handle that OpNotify gave out; the times that OpNotifyBatch passes on
    // play no part.
    return Reply(out, RegWatchClose(request.handle));
}

uint32_t OpNotifyBatch(DevConn&, WireReader& in, WireWriter& out) {
    RegNotifyBatch request = RegGetNotifyBatch(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    return Reply(out, RegWatchBatch(request.handle, request.idle_ms, request.max_ms));
}

void Start(uint32_t) {
    // The result is not used: RegDbOpen has logged a failure, the phone starts all the same, and
    // Status reports the registry as unavailable.
    RegDbOpen(g_device.folder);
}

void Stop(uint32_t) {
    // The watches go first, while the database is still open.
    RegWatchClear();
    RegDbClose();
}

void ProcessEnd(uint32_t pid) {
    // A program can end, or be terminated, without closing its watches, so they are dropped here
    // by pid.
    RegWatchEndProcess(pid);
}

std::string Status() {
    if (!RegDbIsOpen()) return "registry unavailable (see run/device.log)\n";
    return "registry " + std::to_string(RegWatchCount()) + " watches\n";
}

DEVICE_OP(OP_REG_OPEN, "reg.open", OpOpen);
DEVICE_OP(OP_REG_GET, "reg.get", OpGet);
DEVICE_OP(OP_REG_SET, "reg.set", OpSet);
DEVICE_OP(OP_REG_DELETE_VALUE, "reg.delete_value", OpDeleteValue);
DEVICE_OP(OP_REG_DELETE_KEY, "reg.delete_key", OpDeleteKey);
DEVICE_OP(OP_REG_ENUM_KEY, "reg.enum_key", OpEnumKey);
DEVICE_OP(OP_REG_ENUM_VALUE, "reg.enum_value", OpEnumValue);
DEVICE_OP(OP_REG_CHECK_KEY, "reg.check_key", OpCheckKey);
DEVICE_OP(OP_REG_NOTIFY, "reg.notify", OpNotify);
DEVICE_OP(OP_REG_NOTIFY_CLOSE, "reg.notify_close", OpNotifyClose);
DEVICE_OP(OP_REG_NOTIFY_BATCH, "reg.notify_batch", OpNotifyBatch);
DEVICE_HOOK(HOOK_START, 10, Start);
DEVICE_HOOK(HOOK_STOP, 90, Stop);
DEVICE_HOOK(HOOK_PROCESS_END, 50, ProcessEnd);
DEVICE_STATUS(Status);

} // namespace
