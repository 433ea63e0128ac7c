// Caller names. Lookups run on the phone-line thread while the SIM thread may reload
// the copy: each reload fills a new copy and publishes it whole; a lookup holds the copy
// it started with until it is done, so it never sees a half-filled or freed one.
#include "caller_names.h"

#include "com_held.h"
#include "pim/pim.h"
#include "pim_caches.h"
#include "service_globals.h"
#include "service_operations.h"
#include "service_log.h"
#include "service_platform.h"
#include "telephony/telephony.h"

#include <algorithm>
#include <cstring>
#include <atomic>
#include <memory>
#include <mutex>

namespace {

std::atomic<std::shared_ptr<const SimCopy>> g_current;
std::mutex g_reload_lock;

void CopyCut(WCHAR* dst, const WCHAR* src, size_t src_chars) {
    size_t n = 0;
    while (n < src_chars && n + 1 < SIM_TEXT_CHARS && src[n]) {
        dst[n] = src[n];
        n++;
    }
    dst[n] = 0;
}

void WriteIncomingName(LPCWSTR name) {
    RegistrySetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"IncomingName", name);
}

// The contact's file-as name (cut to the buffer); false when it cannot be read.
bool ReadFileAs(IItem* item, WCHAR* out, size_t out_chars) {
    Held<IContact> contact;
    if (FAILED(item->QueryInterface(IID_IContact, (void**)&contact.p)) || !contact.p) return false;
    HeldText name;
    if (FAILED(contact.p->get_FileAs(&name.s)) || !name.s) return false;
    size_t n = std::min<size_t>(SysStringLen(name.s), out_chars - 1);
    memcpy(out, name.s, n * sizeof(WCHAR));
    out[n] = 0;
    return true;
}

} // namespace

std::shared_ptr<const SimCopy> CurrentSimCopy() {
    return g_current.load(std::memory_order_acquire);
}

void PublishSimCopy(std::shared_ptr<const SimCopy> copy) {
    g_current.store(std::move(copy), std::memory_order_release);
}

void FreeSimCopies() {
    g_current.store(nullptr, std::memory_order_release);
}

void LoadSimPhonebook() {
    ServiceGlobals& g = g_service;
    std::lock_guard<std::mutex> lock(g_reload_lock);
    if (!g.SimHandle) {
        HSIM sim = 0;
        if (FAILED(SimInitialize(SIM_INIT_SIMCARD_NOTIFICATIONS, SimNotifyCallback, 0, &sim)) ||
            !sim)
            return;
        g.SimHandle = sim;
    }
    DWORD used = 0, total = 0;
    if (FAILED(SimGetPhonebookStatus(g.SimHandle, SIM_PBSTORAGE_SIM, &used, &total))) return;
    auto copy = std::make_shared<SimCopy>();
    // Positions may be sparse: read until every used entry was seen, skipping the empty.
    used = std::min<DWORD>(used, SIM_MAX_ENTRIES);
    SIMPHONEBOOKENTRY entry;
    for (DWORD pos = 1; pos <= total && copy->count < used; pos++) {
        entry = SIMPHONEBOOKENTRY{};
        entry.cbSize = sizeof entry;
        if (FAILED(SimReadPhonebookEntry(g.SimHandle, SIM_PBSTORAGE_SIM, pos, &entry))) continue;
        if (!entry.lpszAddress[0]) continue;
        CopyCut(copy->names[copy->count], entry.lpszText, MAX_LENGTH_PHONEBOOKENTRYTEXT);
        CopyCut(copy->numbers[copy->count], entry.lpszAddress, MAX_LENGTH_ADDRESS);
        copy->count++;
    }
    PublishSimCopy(std::move(copy));
}

void CloseSimPhonebook() {
    ServiceGlobals& g = g_service;
    if (g.SimHandle) SimDeinitialize(g.SimHandle);
    g.SimHandle = 0;
}

void CALLBACK SimNotifyCallback(DWORD code, const void*, DWORD, DWORD) {
    if (code == SIM_NOTIFY_PBE_STORED || code == SIM_NOTIFY_PBE_DELETED) LoadSimPhonebook();
}

bool TrailingDigitsMatch(LPCWSTR sim_number, LPCWSTR caller_number) {
    size_t sim_len = wcslen(sim_number);
    size_t caller_len = wcslen(caller_number);
    if (sim_len < 4) return false;
    size_t n = std::min(sim_len, caller_len);
    return wcsncmp(sim_number + sim_len - n, caller_number + caller_len - n, n) == 0;
}

void FindSimName(LPCWSTR number) {
    if (wcslen(number) < 3) return;
    std::shared_ptr<const SimCopy> copy = CurrentSimCopy();
    if (!copy) return;
    for (DWORD i = 0; i < copy->count; i++)
        if (wcscmp(copy->numbers[i], number) == 0) {
            WriteIncomingName(copy->names[i]);
            return;
        }
    for (DWORD i = 0; i < copy->count; i++)
        if (TrailingDigitsMatch(copy->numbers[i], number)) {
            WriteIncomingName(copy->names[i]);
            return;
        }
}

void LookupCallerName(HWND window, LPCWSTR number) {
    // Without the contact store the SIM copy still names the caller.
    IPOutlookApp2* app = nullptr;
    if (SUCCEEDED(PoomLogon(window)))
        app = std::atomic_ref<IPOutlookApp2*>(g_service.PoomApp).load();
    if (!app) {
        FindSimName(number);
        return;
    }
    Held<IItem> item;
    CEPROPID matched = 0;
    if (FAILED(FindMatchingContact(app, number, FMCF_FINDPHONE, &item.p, &matched))) matched = 0;
    if (matched && item.p) {
        WCHAR name[INCOMING_TEXT_CHARS];
        if (ReadFileAs(item.p, name, INCOMING_TEXT_CHARS)) WriteIncomingName(name);
        return;
    }
    FindSimName(number);
}
