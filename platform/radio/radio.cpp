// "ossvcs.dll": the phone's wireless devices as a chain of records the caller frees.
#include "radio/radio.h"

#include "base/errors.h"
#include "ipc/link.h"
#include "process/modules.h"
#include "radio/radio_ops.h"

#include <cstring>
#include <string>

namespace {

// Each record remembers which device of its name it is, for the switch.
struct RadioRecord {
    // Must stay the first member: callers hold a pointer to it, which is cast back to the whole
    // record for switching and freeing.
    RADIODEVICE device;
    uint32_t nth;
};

HRESULT GetWirelessDevices(RADIODEVICE** list, DWORD) {
    if (!list) return E_INVALIDARG;
    *list = nullptr;
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_RADIO_LIST, WireWriter{}, reply)) return E_FAIL;
    WireReader r = WireReaderOf(reply);
    HRESULT hr = (HRESULT)WireGetU32(r);
    if (FAILED(hr)) return hr;
    uint32_t n = WireGetU32(r);
    RADIODEVICE* head = nullptr;
    RADIODEVICE** tail = &head;
    std::vector<std::u16string> names;
    // Also stops when the reply runs out, so a wrong count cannot keep allocating records.
    for (uint32_t i = 0; i < n && r.ok; i++) {
        std::u16string name = WireGetStr16(r);
        uint32_t type = WireGetU32(r), state = WireGetU32(r);
        // The braces zero the record, which terminates the name, ends the chain and starts nth at
        // 0.
        RadioRecord* rec = new RadioRecord{};
        // At most 31 of the 32 characters are filled, leaving room for the zero.
        size_t chars = std::min<size_t>(name.size(), 31);
        memcpy(rec->device.name, name.data(), chars * sizeof(char16_t));
        rec->device.type = type;
        rec->device.state = state;
        // Counts earlier devices with the same name: for A, B, A the records get 0, 0 and 1.
        for (const auto& seen : names)
            rec->nth += seen == name;
        names.push_back(name);
        *tail = &rec->device;
        // tail is the address of the last next pointer, so records are appended in the phone's
        // order without walking the chain.
        tail = &rec->device.next;
    }
    *list = head;
    return r.ok ? S_OK : E_FAIL;
}

HRESULT ChangeRadioState(RADIODEVICE* device, DWORD state, DWORD) {
    if (!device) return E_INVALIDARG;
    WireWriter w;
    WirePutStr16(w, device->name);
    // Reads past the public struct, so device must be a record from GetWirelessDevices, not a
    // caller's copy.
    WirePutU32(w, ((RadioRecord*)device)->nth);
    WirePutU32(w, state);
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_RADIO_SET, w, reply)) return E_FAIL;
    WireReader r = WireReaderOf(reply);
    HRESULT hr = (HRESULT)WireGetU32(r);
    // The caller's record follows the switch only when the phone accepted it; otherwise it keeps
    // the old state.
    if (SUCCEEDED(hr)) device->state = state;
    return r.ok ? hr : E_FAIL;
}

HRESULT FreeDeviceList(RADIODEVICE* list) {
    while (list) {
        // Read before the record holding it is deleted. An empty list is fine.
        RADIODEVICE* next = list->next;
        delete (RadioRecord*)list;
        list = next;
    }
    return S_OK;
}

// Lets the ordinal be found; calling it only returns E_NOTIMPL.
HRESULT NotUsed() {
    return E_NOTIMPL;
}

// The vendor's switch-off: the phone stops as when its power is cut.
void HTCUtilDeviceOff() {
    LinkCall(OP_DEVICE_OFF, WireWriter{});
}

} // namespace

void RegisterRadioModule() {
    PlatformRegisterModule(u"ossvcs.dll",
                           {{nullptr, (void*)&GetWirelessDevices, RADIO_ORDINAL_LIST},
                            {nullptr, (void*)&ChangeRadioState, RADIO_ORDINAL_SET},
                            {nullptr, (void*)&FreeDeviceList, RADIO_ORDINAL_FREE},
                            {nullptr, (void*)&NotUsed, RADIO_ORDINAL_UNUSED}});
    // The vendor's utility library, where the profile has it.
    PlatformRegisterModule(u"HTCUtil.dll", {{"HTCUtilDeviceOff", (void*)&HTCUtilDeviceOff}});
}
