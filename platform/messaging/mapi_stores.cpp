// The session, the stores with their receive folders, and messages. Each asks the phone
// when it is used, so what another program changed is seen at once.
#include "messaging/mapi_internal.h"
#include "messaging/messaging_ops.h"

#include "ipc/link.h"

#include <cstring>
#include <new>

// Implements the messaging session, stores, receive folders and messages as small COM objects that
// hold a phone id or, for the session, a logged-on flag, and keep no copy of the phone's data. A
// caller logs on, picks a store from the session's table, asks it for its receive folder, opens
// that through the store and lists its messages, whose identifiers go back to the same store's
// OpenEntry. Entry identifiers carry the kind of object, so one kind is not taken for another.
// Replies are read through a WireReader, whose ok flag must be checked after reading and before a
// result is handed out.
const IID IID_IMsgStore = {
    0x6d0c2b10, 0x5c4e, 0x4a44, {0x9e, 0x31, 0x17, 0x5f, 0x3a, 0x61, 0x20, 0x02}};
const IID IID_IMAPIFolder = {
    0x6d0c2b10, 0x5c4e, 0x4a44, {0x9e, 0x31, 0x17, 0x5f, 0x3a, 0x61, 0x20, 0x03}};
const IID IID_IMessage = {
    0x6d0c2b10, 0x5c4e, 0x4a44, {0x9e, 0x31, 0x17, 0x5f, 0x3a, 0x61, 0x20, 0x04}};
const IID IID_IMAPISession = {
    0x6d0c2b10, 0x5c4e, 0x4a44, {0x9e, 0x31, 0x17, 0x5f, 0x3a, 0x61, 0x20, 0x05}};

namespace {

// Gives each object its QueryInterface and its place in the live count. Only IUnknown and the one
// interface passed to the constructor are answered.
template <class Interface> class MapiObject : public RefCounted<Interface> {
  public:
    MapiObject(const IID& iid) : iid_(iid) { g_mapi_live++; }
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == iid_) {
            *out = static_cast<Interface*>(this);
            // The pointer handed out carries its own reference, which the caller must release.
            this->AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }

  protected:
    ~MapiObject() override { g_mapi_live--; }

  private:
    // Held by reference, so the constructor must be given an identifier that outlives the object,
    // such as the constants above.
    const IID& iid_;
};

// Sends a request and sets r to the start of the reply. False means the link call failed and r was
// not set; a refusal by the phone still returns true, with the answer inside the reply. The caller
// owns reply, so the bytes last as long as it reads them.
bool Call(uint32_t op, const WireWriter& w, WireReader* r, std::vector<uint8_t>* reply) {
    if (!LinkCall(op, w, *reply)) return false;
    *r = WireReaderOf(*reply);
    return true;
}

// Properties the message lacks are left out of the row rather than stored empty, so the table can
// report them as PT_ERROR. The identifier and flags are always there.
PropRow MessageRow(const MsgWireMessage& m) {
    PropRow row;
    row.push_back(BytesCell(PR_ENTRYID, MakeEntryId('M', m.id)));
    if (m.present & MSG_HAS_SENDER) row.push_back(TextCell(PR_SENDER_NAME, m.sender));
    if (m.present & MSG_HAS_SUBJECT) row.push_back(TextCell(PR_SUBJECT, m.subject));
    if (m.present & MSG_HAS_TIME) row.push_back(TimeCell(PR_MESSAGE_DELIVERY_TIME, m.delivery));
    row.push_back(NumberCell(PR_MESSAGE_FLAGS, m.flags));
    // An empty address counts as no address, even when the phone marks it present.
    if ((m.present & MSG_HAS_EMAIL) && !m.email.empty())
        row.push_back(TextCell(PR_SENDER_EMAIL_ADDRESS, m.email));
    return row;
}

class Message final : public MapiObject<IMessage> {
  public:
    explicit Message(uint32_t id) : MapiObject(IID_IMessage), id_(id) {}
    // Values are sent one at a time in order, so when the second fails the first is already
    // stored.
    HRESULT SetProps(ULONG count, const SPropValue* values, void** problems) override {
        if (problems) *problems = nullptr;
        if (!values) return E_INVALIDARG;
        for (ULONG i = 0; i < count; i++) {
            // The whole tag is compared, type included, so the value is known to be a PT_LONG and
            // Value.ul can be read.
            if (values[i].ulPropTag != PR_MESSAGE_FLAGS) return E_INVALIDARG;
            WireWriter w;
            WirePutU32(w, id_);
            WirePutU32(w, values[i].Value.ul);
            std::vector<uint8_t> reply;
            WireReader r;
            if (!Call(OP_MSG_SET_FLAGS, w, &r, &reply)) return E_FAIL;
            // The read comes first because it is what can clear r.ok. A reply too short to hold
            // the answer also counts as not found.
            if (!WireGetU32(r) || !r.ok) return MAPI_E_NOT_FOUND;
        }
        return S_OK;
    }

  private:
    uint32_t id_;
};

// A receive folder has no id of its own: it is known by its store's id, which is also what its
// entry identifier carries.
class Folder final : public MapiObject<IMAPIFolder> {
  public:
    explicit Folder(uint32_t store) : MapiObject(IID_IMAPIFolder), store_(store) {}
    HRESULT SetProps(ULONG, const SPropValue*, void** problems) override {
        if (problems) *problems = nullptr;
        return E_INVALIDARG;
    }
    HRESULT GetContentsTable(ULONG, IMAPITable** table) override {
        if (!table) return E_INVALIDARG;
        *table = nullptr;
        WireWriter w;
        WirePutU32(w, store_);
        std::vector<uint8_t> reply;
        WireReader r;
        if (!Call(OP_MSG_CONTENTS, w, &r, &reply)) return E_FAIL;
        // Both numbers are read before the check, so a reply that says not found must still carry
        // a count, or the result is E_FAIL.
        uint32_t found = WireGetU32(r);
        uint32_t n = WireGetU32(r);
        if (!r.ok) return E_FAIL;
        if (!found) return MAPI_E_NOT_FOUND;
        std::vector<PropRow> rows;
        // Testing r.ok on each pass stops a count larger than the data. With a count of 5 and two
        // messages, the third read fails, the loop ends and the check below drops all the rows.
        for (uint32_t i = 0; i < n && r.ok; i++)
            rows.push_back(MessageRow(MsgGetMessage(r)));
        if (!r.ok) return E_FAIL;
        *table = NewMapiTable(std::move(rows));
        return *table ? S_OK : MAPI_E_NOT_ENOUGH_MEMORY;
    }

  private:
    uint32_t store_;
};

// Copies the identifier into a buffer the caller frees with MAPIFreeBuffer. The outputs are
// written only on success, so the caller must have cleared them first.
HRESULT GiveEntry(const std::vector<BYTE>& id, ULONG* size, LPENTRYID* entry) {
    void* p = nullptr;
    if (FAILED(MAPIAllocateBuffer((ULONG)id.size(), &p))) return MAPI_E_NOT_ENOUGH_MEMORY;
    memcpy(p, id.data(), id.size());
    *size = (ULONG)id.size();
    *entry = static_cast<LPENTRYID>(p);
    return S_OK;
}

class Store final : public MapiObject<IMsgStore> {
  public:
    explicit Store(uint32_t id) : MapiObject(IID_IMsgStore), id_(id) {}
    HRESULT SetProps(ULONG, const SPropValue*, void** problems) override {
        if (problems) *problems = nullptr;
        return E_INVALIDARG;
    }
    // The message class is ignored, so every class gets the same folder. The identifier is built
    // without asking the phone; a store that no longer exists shows up later, when the folder's
    // contents are requested.
    HRESULT GetReceiveFolder(LPCWSTR, ULONG, ULONG* size, LPENTRYID* entry,
                             LPWSTR* explicit_class) override {
        if (!size || !entry) return E_INVALIDARG;
        *size = 0;
        *entry = nullptr;
        if (explicit_class) *explicit_class = nullptr;
        return GiveEntry(MakeEntryId('F', id_), size, entry);
    }
    // Tries the identifier as a folder, then as a message; a store's identifier is invalid here.
    // The requested interface is ignored, and type tells the caller what was opened.
    HRESULT OpenEntry(ULONG size, const ENTRYID* entry, const IID*, ULONG, ULONG* type,
                      IUnknown** object) override {
        if (!object) return E_INVALIDARG;
        *object = nullptr;
        uint32_t id = 0;
        if (ParseEntryId(entry, size, 'F', &id)) {
            // Store 3 opens folder 3 only; a folder identifier with id 4 is well formed but not
            // found here.
            if (id != id_) return MAPI_E_NOT_FOUND;
            Folder* f = new (std::nothrow) Folder(id);
            if (!f) return MAPI_E_NOT_ENOUGH_MEMORY;
            if (type) *type = MAPI_FOLDER;
            *object = static_cast<IMAPIFolder*>(f);
            return S_OK;
        }
        if (ParseEntryId(entry, size, 'M', &id)) {
            WireWriter w;
            WirePutU32(w, id);
            std::vector<uint8_t> reply;
            WireReader r;
            if (!Call(OP_MSG_MESSAGE, w, &r, &reply)) return E_FAIL;
            uint32_t found = WireGetU32(r);
            // Decoded even when found is 0, so the phone's reply must hold a message record in
            // both cases.
            MsgWireMessage m = MsgGetMessage(r);
            if (!r.ok) return E_FAIL;
            // A message that exists in another store is reported as not found, which keeps each
            // store to its own messages.
            if (!found || m.store != id_) return MAPI_E_NOT_FOUND;
            Message* message = new (std::nothrow) Message(id);
            if (!message) return MAPI_E_NOT_ENOUGH_MEMORY;
            if (type) *type = MAPI_MESSAGE;
            *object = static_cast<IMessage*>(message);
            return S_OK;
        }
        return MAPI_E_INVALID_ENTRYID;
    }

  private:
    uint32_t id_;
};

class Session final : public MapiObject<IMAPISession> {
  public:
    Session() : MapiObject(IID_IMAPISession) {}
    HRESULT GetMsgStoresTable(ULONG, IMAPITable** table) override {
        if (!table) return E_INVALIDARG;
        *table = nullptr;
        if (!logged_on_) return MAPI_E_LOGON_FAILED;
        std::vector<uint8_t> reply;
        WireReader r;
        if (!Call(OP_MSG_STORES, WireWriter{}, &r, &reply)) return E_FAIL;
        uint32_t n = WireGetU32(r);
        std::vector<PropRow> rows;
        for (uint32_t i = 0; i < n && r.ok; i++) {
            MsgWireStore s = MsgGetStore(r);
            rows.push_back(
                {TextCell(PR_DISPLAY_NAME, s.name), BytesCell(PR_ENTRYID, MakeEntryId('S', s.id))});
        }
        if (!r.ok) return E_FAIL;
        *table = NewMapiTable(std::move(rows));
        return *table ? S_OK : MAPI_E_NOT_ENOUGH_MEMORY;
    }
    // Checks only the identifier's form and kind, not that the phone has such a store.
    HRESULT OpenMsgStore(ULONG_PTR, ULONG size, const ENTRYID* entry, const IID*, ULONG,
                         IMsgStore** store) override {
        if (!store) return E_INVALIDARG;
        *store = nullptr;
        if (!logged_on_) return MAPI_E_LOGON_FAILED;
        uint32_t id = 0;
        if (!ParseEntryId(entry, size, 'S', &id)) return MAPI_E_INVALID_ENTRYID;
        Store* s = new (std::nothrow) Store(id);
        if (!s) return MAPI_E_NOT_ENOUGH_MEMORY;
        *store = s;
        return S_OK;
    }
    // Only stops this session from listing and opening stores. Objects already opened do not refer
    // to the session and keep working, and the session itself must still be released.
    HRESULT Logoff(ULONG_PTR, ULONG, ULONG) override {
        logged_on_ = false;
        return S_OK;
    }

  private:
    bool logged_on_ = true;
};

} // namespace

// The profile and password are ignored; the phone decides. E_FAIL means the call did not get
// through, MAPI_E_LOGON_FAILED that the phone refused or its reply was too short.
HRESULT MAPILogonEx(ULONG_PTR, LPCWSTR, LPCWSTR, ULONG, IMAPISession** session) {
    if (!session) return E_INVALIDARG;
    *session = nullptr;
    std::vector<uint8_t> reply;
    WireReader r;
    if (!Call(OP_MSG_LOGON, WireWriter{}, &r, &reply)) return E_FAIL;
    uint32_t allowed = WireGetU32(r);
    if (!r.ok || !allowed) return MAPI_E_LOGON_FAILED;
    Session* s = new (std::nothrow) Session;
    if (!s) return MAPI_E_NOT_ENOUGH_MEMORY;
    *session = s;
    return S_OK;
}

// Needs no session or open store, only a message's entry identifier.
HRESULT MailDisplayMessage(const ENTRYID* entry, ULONG entry_size) {
    uint32_t id = 0;
    if (!ParseEntryId(entry, entry_size, 'M', &id)) return MAPI_E_INVALID_ENTRYID;
    WireWriter w;
    WirePutU32(w, id);
    std::vector<uint8_t> reply;
    WireReader r;
    if (!Call(OP_MSG_DISPLAY, w, &r, &reply)) return E_FAIL;
    uint32_t done = WireGetU32(r);
    if (!r.ok) return E_FAIL;
    return done ? S_OK : MAPI_E_NOT_FOUND;
}

int MapiLiveObjects() {
    return g_mapi_live;
}
