// Message caches and message actions over the phone's message stores. Every call logs on
// and off again, so no messaging state lasts between calls.
#include "message_cache.h"

#include "com_held.h"
#include "service_platform.h"
#include "service_settings.h"
#include "settings_schema.h"

namespace {

struct HeldRows {
    LPSRowSet rows = nullptr;
    ~HeldRows() { FreeProws(rows); }
};

const WCHAR* CacheKeyOf(LPCWSTR name) {
    if (wcscmp(name, u"SMS") == 0) return SETTINGS_SMS_KEY;
    if (wcscmp(name, u"MMS") == 0) return SETTINGS_MMS_KEY;
    return SETTINGS_MESSAGE_KEY;
}

// At most kCachedTextLimit characters, never ending inside a surrogate pair.
void CopyCut(WCHAR* out, LPCWSTR text) {
    size_t n = 0;
    while (text && text[n] && n < kCachedTextLimit)
        n++;
    if (n == kCachedTextLimit && n > 0 && text[n] && (text[n - 1] & 0xFC00) == 0xD800) n--;
    for (size_t i = 0; i < n; i++)
        out[i] = text[i];
    out[n] = 0;
}

const SPropValue* Column(const SRow& row, ULONG tag) {
    for (ULONG i = 0; i < row.cValues; i++)
        if (row.lpProps[i].ulPropTag == tag) return &row.lpProps[i];
    return nullptr;
}

// The store's receive folder's contents, newest first, in those columns.
bool OpenNewestFirst(IMsgStore* store, const SPropTagArray* columns, Held<IMAPITable>* table) {
    ULONG size = 0;
    LPENTRYID entry = nullptr;
    if (FAILED(store->GetReceiveFolder(nullptr, MAPI_UNICODE, &size, &entry, nullptr)))
        return false;
    Held<IUnknown> opened;
    ULONG type = 0;
    HRESULT hr = store->OpenEntry(size, entry, nullptr, 0, &type, &opened.p);
    MAPIFreeBuffer(entry);
    if (FAILED(hr) || type != MAPI_FOLDER) return false;
    IMAPIFolder* folder = static_cast<IMAPIFolder*>(opened.p);
    if (FAILED(folder->GetContentsTable(MAPI_UNICODE, &table->p))) return false;
    SSortOrderSet order{1, 0, 0, {{PR_MESSAGE_DELIVERY_TIME, TABLE_SORT_DESCEND}}};
    return SUCCEEDED(table->p->SortTable(&order, 0)) && SUCCEEDED(table->p->SetColumns(columns, 0));
}

// Rows one at a time until the newest unread one (flags exactly 0; the copy also needs
// its delivery time). The rows are kept in held; the row itself, or none.
const SRow* NextUnread(IMAPITable* table, bool need_time, HeldRows* held) {
    for (;;) {
        FreeProws(held->rows);
        held->rows = nullptr;
        if (FAILED(table->QueryRows(1, 0, &held->rows)) || !held->rows || held->rows->cRows == 0)
            return nullptr;
        const SRow& row = held->rows->aRow[0];
        const SPropValue* flags = Column(row, PR_MESSAGE_FLAGS);
        if (!flags || flags->Value.ul != 0) continue;
        if (need_time && !Column(row, PR_MESSAGE_DELIVERY_TIME)) continue;
        return &row;
    }
}

// The newest unread message's entry identifier, for open and mark.
const SBinary* NewestUnreadEntry(IMsgStore* store, Held<IMAPITable>* table, HeldRows* rows) {
    SizedSPropTagArray<2> columns{2, {PR_MESSAGE_FLAGS, PR_ENTRYID}};
    if (!OpenNewestFirst(store, columns.get(), table)) return nullptr;
    for (const SRow* row; (row = NextUnread(table->p, false, rows));) {
        const SPropValue* id = Column(*row, PR_ENTRYID);
        if (id) return &id->Value.bin;
    }
    return nullptr;
}

} // namespace

HRESULT MapiStoreAction(LPCWSTR store, int operation) {
    IMAPISession* session = nullptr;
    HRESULT hr = MAPILogonEx(0, nullptr, nullptr, 0, &session);
    if (FAILED(hr)) return hr;
    if (store) ForEachMatchingStore(session, store, operation);
    session->Logoff(0, 0, 0);
    session->Release();
    return hr;
}

void ForEachMatchingStore(IMAPISession* session, LPCWSTR name, int operation) {
    Held<IMAPITable> stores;
    if (FAILED(session->GetMsgStoresTable(0, &stores.p))) return;
    SizedSPropTagArray<2> columns{2, {PR_DISPLAY_NAME, PR_ENTRYID}};
    if (FAILED(stores.p->SetColumns(columns.get(), 0))) return;
    for (;;) {
        HeldRows rows;
        if (FAILED(stores.p->QueryRows(1, 0, &rows.rows)) || !rows.rows || rows.rows->cRows == 0)
            return;
        const SRow& row = rows.rows->aRow[0];
        const SPropValue* display = Column(row, PR_DISPLAY_NAME);
        const SPropValue* entry = Column(row, PR_ENTRYID);
        if (!display || !entry || wcscmp(display->Value.lpszW, name) != 0) continue;
        Held<IMsgStore> store;
        if (FAILED(session->OpenMsgStore(0, entry->Value.bin.cb,
                                         reinterpret_cast<const ENTRYID*>(entry->Value.bin.lpb),
                                         nullptr, 0, &store.p)))
            return;
        switch (operation) {
        case MapiCopyNewest:
            CopyNewestMessage(store.p, name);
            break;
        case MapiOpenNewest:
            OpenNewestUnread(store.p);
            break;
        case MapiMarkNewestRead:
            MarkNewestRead(store.p);
            break;
        default:
            break;
        }
    }
}

void CopyNewestMessage(IMsgStore* store, LPCWSTR name) {
    SizedSPropTagArray<5> columns{5,
                                  {PR_SENDER_NAME, PR_SUBJECT, PR_MESSAGE_DELIVERY_TIME,
                                   PR_MESSAGE_FLAGS, PR_SENDER_EMAIL_ADDRESS}};
    Held<IMAPITable> table;
    if (!OpenNewestFirst(store, columns.get(), &table)) return;
    const WCHAR* cache = CacheKeyOf(name);
    RegDeleteKeyW(HKEY_CURRENT_USER, cache);
    HeldRows rows;
    const SRow* row = NextUnread(table.p, true, &rows);
    if (!row) return;
    WCHAR sender[kCachedTextLimit + 1] = {}, subject[kCachedTextLimit + 1] = {};
    if (const SPropValue* v = Column(*row, PR_SENDER_NAME)) CopyCut(sender, v->Value.lpszW);
    if (const SPropValue* v = Column(*row, PR_SUBJECT)) CopyCut(subject, v->Value.lpszW);
    const SPropValue* time = Column(*row, PR_MESSAGE_DELIVERY_TIME);
    HKEY key = 0;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, cache, 0, (LPWSTR)u"", 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    const bool account = cache == SETTINGS_MESSAGE_KEY;
    if (account) {
        WCHAR account_name[kCachedTextLimit + 1] = {};
        CopyCut(account_name, name);
        WriteTerminatedText(key, u"Account", account_name);
    }
    WriteTerminatedText(key, u"Sender", sender);
    WriteTerminatedText(key, u"Subject", subject);
    RegSetValueExW(key, u"Time", 0, REG_BINARY, (const BYTE*)&time->Value.ft, 8);
    if (const SPropValue* v = Column(*row, PR_SENDER_EMAIL_ADDRESS); v && account) {
        WCHAR email[kCachedTextLimit + 1] = {};
        CopyCut(email, v->Value.lpszW);
        WriteTerminatedText(key, u"Email", email);
    }
    RegFlushKey(key);
    RegCloseKey(key);
}

void OpenNewestUnread(IMsgStore* store) {
    Held<IMAPITable> table;
    HeldRows rows;
    if (const SBinary* id = NewestUnreadEntry(store, &table, &rows))
        MailDisplayMessage(reinterpret_cast<const ENTRYID*>(id->lpb), id->cb);
}

void MarkNewestRead(IMsgStore* store) {
    Held<IMAPITable> table;
    HeldRows rows;
    const SBinary* id = NewestUnreadEntry(store, &table, &rows);
    if (!id) return;
    Held<IUnknown> opened;
    ULONG type = 0;
    if (FAILED(store->OpenEntry(id->cb, reinterpret_cast<const ENTRYID*>(id->lpb), nullptr, 0,
                                &type, &opened.p)) ||
        type != MAPI_MESSAGE)
        return;
    SPropValue read{};
    read.ulPropTag = PR_MESSAGE_FLAGS;
    read.Value.ul = MSGFLAG_READ;
    static_cast<IMessage*>(opened.p)->SetProps(1, &read, nullptr);
}
