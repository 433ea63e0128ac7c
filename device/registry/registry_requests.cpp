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

uint32_t Reply(WireWriter& out, uint32_t error) {
    WirePutU32(out, error);
    return LINK_OK;
}

uint32_t OpOpen(DevConn& c, WireReader& in, WireWriter& out) {
    uint64_t key = WireGetU64(in);
    std::u16string subkey = WireGetStr16(in);
    bool create = WireGetU32(in) != 0;
    if (!in.ok) return LINK_BAD_REQUEST;
    if (create && RegWritesRefused(c)) return Reply(out, ERROR_CANTWRITE);
    uint64_t id = 0;
    bool created = false;
    uint32_t e = RegTreeOpen(key, subkey, create, &id, &created);
    Reply(out, e);
    if (!e) {
        WirePutU64(out, id);
        WirePutU32(out, created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY);
    }
    return LINK_OK;
}

uint32_t OpGet(DevConn&, WireReader& in, WireWriter& out) {
    uint64_t key = WireGetU64(in);
    std::u16string subkey = WireGetStr16(in);
    std::u16string name = WireGetStr16(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    RegValueData v;
    uint32_t e = RegTreeGet(key, subkey, name, &v);
    Reply(out, e);
    if (!e) {
        WirePutU32(out, v.type);
        WirePutBytes(out, v.data.data(), v.data.size());
    }
    return LINK_OK;
}

uint32_t OpSet(DevConn& c, WireReader& in, WireWriter& out) {
    uint64_t key = WireGetU64(in);
    std::u16string subkey = WireGetStr16(in);
    std::u16string name = WireGetStr16(in);
    uint32_t type = WireGetU32(in);
    std::vector<uint8_t> data = WireGetBytes(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    if (RegWritesRefused(c)) return Reply(out, ERROR_CANTWRITE);
    return Reply(out, RegTreeSet(key, subkey, name, type, data.data(), data.size()));
}

uint32_t OpDeleteValue(DevConn& c, WireReader& in, WireWriter& out) {
    uint64_t key = WireGetU64(in);
    std::u16string name = WireGetStr16(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    if (RegWritesRefused(c)) return Reply(out, ERROR_CANTWRITE);
    return Reply(out, RegTreeDeleteValue(key, u"", name));
}

uint32_t OpDeleteKey(DevConn& c, WireReader& in, WireWriter& out) {
    uint64_t key = WireGetU64(in);
    std::u16string subkey = WireGetStr16(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    if (RegWritesRefused(c)) return Reply(out, ERROR_CANTWRITE);
    return Reply(out, RegTreeDeleteKey(key, subkey));
}

uint32_t OpEnumKey(DevConn&, WireReader& in, WireWriter& out) {
    uint64_t key = WireGetU64(in);
    uint32_t index = WireGetU32(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    std::u16string name;
    uint32_t e = RegTreeEnumKey(key, index, &name);
    Reply(out, e);
    if (!e) WirePutStr16(out, name);
    return LINK_OK;
}

uint32_t OpEnumValue(DevConn&, WireReader& in, WireWriter& out) {
    uint64_t key = WireGetU64(in);
    uint32_t index = WireGetU32(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    std::u16string name;
    RegValueData v;
    uint32_t e = RegTreeEnumValue(key, index, &name, &v);
    Reply(out, e);
    if (!e) {
        WirePutStr16(out, name);
        WirePutU32(out, v.type);
        WirePutBytes(out, v.data.data(), v.data.size());
    }
    return LINK_OK;
}

uint32_t OpCheckKey(DevConn&, WireReader& in, WireWriter& out) {
    uint64_t key = WireGetU64(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    return Reply(out, RegTreeCheckKey(key));
}

uint32_t OpNotify(DevConn& c, WireReader& in, WireWriter& out) {
    uint64_t key = WireGetU64(in);
    std::u16string subkey = WireGetStr16(in);
    std::u16string name = WireGetStr16(in);
    uint32_t hwnd = WireGetU32(in);
    uint32_t msg = WireGetU32(in);
    uint32_t user = WireGetU32(in);
    bool has_cond = WireGetU32(in) != 0;
    RegCondition cond;
    cond.comparison = WireGetU32(in);
    cond.mask = WireGetU32(in);
    cond.target = WireGetU32(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    uint32_t handle = 0;
    uint32_t e =
        RegWatchAdd(c.pid, key, subkey, name, hwnd, msg, user, has_cond ? &cond : nullptr, &handle);
    Reply(out, e);
    if (!e) WirePutU32(out, handle);
    return LINK_OK;
}

uint32_t OpNotifyClose(DevConn&, WireReader& in, WireWriter& out) {
    uint32_t handle = WireGetU32(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    return Reply(out, RegWatchClose(handle));
}

uint32_t OpNotifyBatch(DevConn&, WireReader& in, WireWriter& out) {
    uint32_t handle = WireGetU32(in);
    uint32_t idle = WireGetU32(in);
    uint32_t max = WireGetU32(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    return Reply(out, RegWatchBatch(handle, idle, max));
}

void Start(uint32_t) {
    RegDbOpen(g_device.folder);
}

void Stop(uint32_t) {
    RegWatchClear();
    RegDbClose();
}

void ProcessEnd(uint32_t pid) {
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
