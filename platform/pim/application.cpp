// The application object and contact items. Items name a contact by its object
// identifier; their properties are fetched from the phone when opened.
#include "pim/pim.h"
#include "pim/pim_ops.h"
#include "pim/calendar_internal.h"

#include "com/com.h"
#include "com/global_memory.h"
#include "ipc/link.h"

#include <atomic>
#include <cstring>
#include <new>

// Implements the application object, the contact items and their contact interface as thin proxies
// for data on the phone. FindMatchingContact needs a logged-on Application and asks the phone for
// a contact; the Item it returns holds just the object identifier. OpenProperty and get_FileAs
// then fetch values through ReadProperty with a new link call each time, so nothing is cached.
// Logon has to succeed before folders or searches are available. The objects here share one live
// count, which PimCountObject lets other code adjust.
const CLSID CLSID_Application = {
    0x05058F23, 0x20BE, 0x11D2, {0x8F, 0x18, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35}};
const IID IID_IPOutlookApp = {
    0x05058F22, 0x20BE, 0x11D2, {0x8F, 0x18, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35}};
const IID IID_IPOutlookApp2 = {
    0xAF7D0DC7, 0x3D35, 0x424B, {0xAA, 0x60, 0x27, 0xA3, 0x8B, 0x8B, 0x62, 0x9E}};
const IID IID_IItem = {
    0xFB8998D0, 0x38F0, 0x4D12, {0xAC, 0x56, 0x4E, 0xC8, 0xFC, 0xE9, 0xF3, 0xD5}};
const IID IID_IContact = {
    0x3B8E41A6, 0x7C2D, 0x4F08, {0x9A, 0x1E, 0x52, 0xD4, 0x0B, 0x63, 0xC7, 0x19}};

namespace {

std::atomic<int> g_live{0};

// A contact's value of one property from the phone: S_OK with its bytes, E_PIM_NOTFOUND.
HRESULT ReadProperty(CEOID oid, CEPROPID property, std::vector<uint8_t>& value) {
    WireWriter w;
    PimPutPair(w, PimPair{oid, property});
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_PIM_CONTACT_PROPERTY, w, reply)) return E_FAIL;
    WireReader r = WireReaderOf(reply);
    PimValue answer = PimGetValue(r);
    // A reply that could not be read in full is a failure; only an intact one may say that the
    // property is missing. value is written on success alone, so the caller's vector stays as it
    // was otherwise.
    if (!r.ok) return E_FAIL;
    if (!answer.found) return E_PIM_NOTFOUND;
    value = std::move(answer.value);
    return S_OK;
}

// The contact interface of an item: a separate object naming the same contact.
class Contact final : public RefCounted<IContact> {
  public:
    explicit Contact(CEOID oid) : oid_(oid) { g_live++; }

    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IContact) {
            *out = static_cast<IContact*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }

    HRESULT get_FileAs(BSTR* name) override {
        if (!name) return E_POINTER;
        *name = nullptr;
        std::vector<uint8_t> value;
        HRESULT hr = ReadProperty(oid_, PIMPR_FILEAS, value);
        // A contact without this property gets an empty name and S_OK. Other failures are passed
        // on, with *name already null.
        if (hr == E_PIM_NOTFOUND)
            value.clear();
        else if (FAILED(hr))
            return hr;
        // The bytes are UTF-16 units: 10 bytes make 5 units, and an odd last byte is dropped. The
        // copy goes into a u16string because the byte vector is not typed for characters.
        std::u16string text(value.size() / 2, u'\0');
        memcpy(text.data(), value.data(), text.size() * 2);
        *name = SysAllocStringLen(text.c_str(), (UINT)text.size());
        // An empty name still gets its own block from SysAllocStringLen, so null here means the
        // allocation failed.
        return *name ? S_OK : E_OUTOFMEMORY;
    }

  private:
    ~Contact() override { g_live--; }
    CEOID oid_;
};

class Item final : public RefCounted<IItem> {
  public:
    explicit Item(CEOID oid) : oid_(oid) { g_live++; }

    // Items are read-only here: whatever is passed, nothing is changed.
    HRESULT SetProps(ULONG, WORD, CEPROPVAL*) override { return E_INVALIDARG; }

    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IItem) {
            *out = static_cast<IItem*>(this);
            AddRef();
            return S_OK;
        }
        if (iid == IID_IContact) {
            // Makes a new Contact on each request, with its own reference count, so it can outlive
            // the item. It is handed over without the AddRef used above for the item itself.
            // Contact does not answer IID_IItem, so there is no way back from it to the item.
            IContact* contact = new (std::nothrow) Contact(oid_);
            *out = contact;
            return contact ? S_OK : E_OUTOFMEMORY;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }

    HRESULT GetOid(CEOID* oid) override {
        if (!oid) return E_POINTER;
        *oid = oid_;
        return S_OK;
    }

    HRESULT OpenProperty(CEPROPID property, DWORD access, IStream** stream) override {
        if (!stream) return E_POINTER;
        *stream = nullptr;
        // Only plain reading is supported. *stream is already null at this point, as on every
        // later failure.
        if (access != PIM_GENERIC_READ) return E_INVALIDARG;
        std::vector<uint8_t> value;
        if (HRESULT hr = ReadProperty(oid_, property, value); FAILED(hr)) return hr;
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, value.size());
        if (!memory) return E_OUTOFMEMORY;
        // An empty value has nothing to copy and gives an empty stream.
        if (!value.empty()) {
            void* p = GlobalLock(memory);
            memcpy(p, value.data(), value.size());
            GlobalUnlock(memory);
        }
        // TRUE makes the stream the owner of the memory, which is freed with the stream's last
        // reference. When no stream is made the block still belongs to this method, hence the
        // GlobalFree below.
        HRESULT hr = CreateStreamOnHGlobal(memory, TRUE, stream);
        if (FAILED(hr)) GlobalFree(memory);
        return hr;
    }

  private:
    ~Item() override { g_live--; }
    CEOID oid_;
};

class Application final : public RefCounted<IPOutlookApp2> {
  public:
    Application() { g_live++; }

    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IPOutlookApp || iid == IID_IPOutlookApp2) {
            *out = static_cast<IPOutlookApp2*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }

    HRESULT Logon(HWND window) override {
        // The store is the phone's: without one there is nothing to log on to.
        if (!LinkAvailable()) return E_FAIL;
        std::vector<uint8_t> reply;
        if (!LinkCall(OP_PIM_LOGON, WireWriter{}, reply)) return E_FAIL;
        WireReader r = WireReaderOf(reply);
        // The phone answers with a number, 0 for refused. A refusal and a reply too short to hold
        // the number both end as E_FAIL.
        if (!WireGetU32(r) || !r.ok) return E_FAIL;
        // Stored before logged_on_ is set, so a thread that sees the logon also finds its window.
        window_ = window;
        logged_on_ = true;
        return S_OK;
    }
    HRESULT Logoff() override {
        if (!logged_on_) return E_PIM_NOTLOGGEDON;
        // Cleared before the link call, whose result is not looked at: Logoff returns S_OK and the
        // object counts as logged off even when the phone cannot be reached.
        logged_on_ = false;
        // The window's folder reports end with the logon.
        WireWriter w;
        WirePutU32(w, (uint32_t)window_);
        WirePutU32(w, 0);
        WirePutU32(w, 0);
        LinkCall(OP_PIM_SUBSCRIBE, w);
        return S_OK;
    }
    HRESULT GetDefaultFolder(int folder, IFolder** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // Folders need the logon. The window given to Logon goes along to the folder that is
        // opened.
        if (!logged_on_) return E_PIM_NOTLOGGEDON;
        return PimOpenDefaultFolder(window_, folder, out);
    }

    bool logged_on() const { return logged_on_; }

  private:
    ~Application() override { g_live--; }
    std::atomic<bool> logged_on_{false};
    std::atomic<HWND> window_{0};
};

} // namespace

HRESULT PimCreateApplication(REFIID iid, void** out) {
    return NewObjectAs<Application>(iid, out);
}

HRESULT FindMatchingContact(IPOutlookApp* app, LPCWSTR text, DWORD flags, IItem** contact,
                            CEPROPID* matched) {
    // The outputs are cleared before any check, so they hold null and 0 on every early return.
    if (contact) *contact = nullptr;
    if (matched) *matched = 0;
    if (!app || !text || !contact) return E_INVALIDARG;
    // Needs the concrete class to ask for the logon state, so an IPOutlookApp implemented
    // elsewhere is refused.
    Application* a = dynamic_cast<Application*>(app);
    if (!a) return E_INVALIDARG;
    if (!a->logged_on()) return E_PIM_NOTLOGGEDON;
    // At least one of the three kinds of search must be asked for.
    if (!(flags & (FMCF_FINDPHONE | FMCF_FINDEMAIL | FMCF_FINDFILEAS))) return E_INVALIDARG;
    WireWriter w;
    PimPutFind(w, PimFind{text, flags});
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_PIM_CONTACT_FIND, w, reply)) return E_FAIL;
    WireReader r = WireReaderOf(reply);
    PimPair found = PimGetPair(r);
    uint32_t oid = found.a;
    uint32_t property = found.b;
    if (!r.ok) return E_FAIL;
    // Identifier 0 means no match, which is a success: callers must test *contact as well as the
    // result.
    if (!oid) return S_OK;
    Item* item = new (std::nothrow) Item(oid);
    if (!item) return E_OUTOFMEMORY;
    *contact = item;
    // Tells which property matched, and is optional, unlike contact.
    if (matched) *matched = property;
    return S_OK;
}

// g_live is private to this file, so objects defined elsewhere are counted through this: a
// positive delta when made, a negative one when destroyed.
void PimCountObject(int delta) {
    g_live += delta;
}

int PimLiveObjects() {
    return g_live;
}
