// The call log's volume and database over the phone's call log: a database handle holds
// the records the phone handed out at the open and a read position.
#include "database/database.h"

#include "base/errors.h"
#include "file/files.h"
#include "file/local_table.h"
#include "kernel/handle.h"
#include "pim/call_log_ops.h"
#include "system/message_text.h"
#include "text/wstring.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// Program-local handles of open databases, apart from the file and process ranges.
constexpr HANDLE LOCAL_RANGE_DATABASES = 0x4E000000u;

// The one volume's identity while mounted; Data2 counts mounts so a stale identity of an
// earlier mount is refused.
constexpr DWORD kPimVolumeMark = 0x70696D76; // "pimv"

// next is the index of the record to read next; equal to records.size(), it means the end. It only
// moves forward, so a second pass needs a new open.
struct OpenDatabase {
    std::vector<PimCallRecord> records;
    size_t next = 0;
};

// lock guards both other fields. The first mount raises generation to 1, so an identity carrying 0
// matches no mount.
struct Volumes {
    std::mutex lock;
    bool mounted = false;
    DWORD generation = 0;
};

Volumes& TheVolumes() {
    static Volumes& v = *new Volumes;
    return v;
}

LocalTable<OpenDatabase>& Databases() {
    // Never destroyed: programs close handles from the destructors of their globals.
    static LocalTable<OpenDatabase>& table = *new LocalTable<OpenDatabase>(LOCAL_RANGE_DATABASES);
    return table;
}

// Takes the table's lock itself, so it must not be called with that lock held. False means the
// handle is not an open database.
bool CloseDatabaseHandle(HANDLE h) {
    auto& t = Databases();
    std::lock_guard<std::mutex> lock(t.lock);
    return t.items.erase(h) > 0;
}

// "pim.vol", with or without a leading backslash.
bool IsPimVolume(LPCWSTR name) {
    if (name[0] == u'\\') name++;
    return _wcsicmp(name, u"pim.vol") == 0;
}

// Takes and releases the volumes' lock, which is not recursive, so callers check first and lock
// afterwards. An identity from mount 1 is refused once a second mount has made the generation 2.
bool IsMountedVolume(const CEGUID* guid) {
    Volumes& v = TheVolumes();
    std::lock_guard<std::mutex> lock(v.lock);
    return guid && v.mounted && guid->Data1 == kPimVolumeMark && guid->Data2 == v.generation;
}

size_t TextBytes(const std::u16string& s) {
    // The terminator counts too: three characters take 8 bytes.
    return (s.size() + 1) * sizeof(WCHAR);
}

// The properties of one record in the order asked for; texts point into the buffer
// after the property values.
struct RecordLayout {
    // values and texts run in step, one entry each per property. The texts are pointers into the
    // record, so the record must outlive the layout.
    std::vector<CEPROPVAL> values;
    std::vector<const std::u16string*> texts; // per value, null when not a text
    size_t bytes = 0;
};

void AddProperty(RecordLayout& out, CEPROPID id, const PimCallRecord& r) {
    CEPROPVAL v{};
    v.propid = id;
    const std::u16string* text = nullptr;
    bool found = true;
    switch (id) {
    case CALLLOG_PROP_START:
        // The 64-bit time is split in two: 0x0123456789ABCDEF gives low 0x89ABCDEF and high
        // 0x01234567.
        v.val.filetime.dwLowDateTime = (DWORD)(r.start & 0xFFFFFFFFu);
        v.val.filetime.dwHighDateTime = (DWORD)(r.start >> 32);
        break;
    case CALLLOG_PROP_FLAGS:
        v.val.lVal = (LONG)r.flags;
        break;
    case CALLLOG_PROP_NUMBER:
        text = &r.number;
        break;
    case CALLLOG_PROP_NAME:
        text = &r.name;
        break;
    case CALLLOG_PROP_LABEL:
        text = &r.label;
        break;
    default:
        found = false;
    }
    // An empty text is a property the record does not have.
    if (text && text->empty()) found = false;
    if (!found) {
        v.wFlags = CEDB_PROPNOTFOUND;
        // Without a text, the missing property adds no bytes and WriteRecord stores no pointer for
        // it.
        text = nullptr;
    }
    out.values.push_back(v);
    out.texts.push_back(text);
    if (text) out.bytes += TextBytes(*text);
}

// With ids, a missing property keeps its place and is flagged, so the caller can index by its own
// order. Without ids, count is ignored and missing properties are left out.
RecordLayout Layout(const PimCallRecord& r, WORD count, const CEPROPID* ids) {
    static const CEPROPID kAll[] = {CALLLOG_PROP_START, CALLLOG_PROP_FLAGS, CALLLOG_PROP_NUMBER,
                                    CALLLOG_PROP_NAME, CALLLOG_PROP_LABEL};
    RecordLayout out;
    if (ids) {
        for (WORD i = 0; i < count; i++)
            AddProperty(out, ids[i], r);
    } else {
        for (CEPROPID id : kAll) {
            AddProperty(out, id, r);
            // A missing property has added nothing to bytes, so removing its two entries is
            // enough.
            if (out.values.back().wFlags & CEDB_PROPNOTFOUND) {
                out.values.pop_back();
                out.texts.pop_back();
            }
        }
    }
    // Added last, when the number of values left is known.
    out.bytes += out.values.size() * sizeof(CEPROPVAL);
    return out;
}

// The buffer must hold at least layout.bytes. The array of values comes first and the texts follow
// it without gaps; as each text's size is even, the next one starts on a whole WCHAR.
void WriteRecord(const RecordLayout& layout, BYTE* buffer) {
    BYTE* text_at = buffer + layout.values.size() * sizeof(CEPROPVAL);
    for (size_t i = 0; i < layout.values.size(); i++) {
        CEPROPVAL v = layout.values[i];
        if (const std::u16string* t = layout.texts[i]) {
            memcpy(text_at, t->c_str(), TextBytes(*t));
            // An absolute address within this buffer: moving the buffer or reading another record
            // into it makes the pointer stale.
            v.val.lpwstr = (LPWSTR)text_at;
            text_at += TextBytes(*t);
        }
        memcpy(buffer + i * sizeof(CEPROPVAL), &v, sizeof v);
    }
}

} // namespace

LPVOID LocalAlloc(UINT uFlags, size_t uBytes) {
    // At least one byte is asked for, so null means failure even for a size of 0.
    void* p =
        (uFlags & LMEM_ZEROINIT) ? calloc(1, uBytes ? uBytes : 1) : malloc(uBytes ? uBytes : 1);
    if (!p) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return p;
}

LPVOID LocalReAlloc(LPVOID hMem, size_t uBytes, UINT) {
    // On failure the old block is still valid and still the caller's. A size of 0 keeps one byte,
    // as realloc with 0 may free the block.
    void* p = realloc(hMem, uBytes ? uBytes : 1);
    if (!p) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return p;
}

BOOL CeMountDBVolEx(PCEGUID pceguid, LPCWSTR lpszVol, CEVOLUMEOPTIONS*, DWORD dwFlags) {
    if (!pceguid || !lpszVol) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (dwFlags != OPEN_EXISTING || !IsPimVolume(lpszVol)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    Volumes& v = TheVolumes();
    std::lock_guard<std::mutex> lock(v.lock);
    // A second mount returns the identity of the first and is not counted, so a single unmount
    // ends it for every holder.
    if (!v.mounted) {
        v.mounted = true;
        v.generation++;
    }
    *pceguid = CEGUID{kPimVolumeMark, v.generation, 0, 0};
    return TRUE;
}

BOOL CeUnmountDBVol(PCEGUID pceguid) {
    if (!IsMountedVolume(pceguid)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Volumes& v = TheVolumes();
    std::lock_guard<std::mutex> lock(v.lock);
    v.mounted = false;
    return TRUE;
}

HANDLE CeOpenDatabaseEx2(PCEGUID pceguid, CEOID*, LPCWSTR lpszName, SORTORDERSPECEX* pSort, DWORD,
                         CENOTIFYREQUEST*) {
    if (!IsMountedVolume(pceguid) || !lpszName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if (_wcsicmp(lpszName, u"clog.db") != 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    bool ascending = false;
    if (pSort && pSort->wNumProps > 0) {
        // Records can be ordered by start time only, and only the first sort property decides.
        // Without a sort order the newest comes first.
        if (pSort->wNumProps > CEDB_MAXSORTPROP || pSort->rgPropID[0] != CALLLOG_PROP_START) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        ascending = !(pSort->rgdwFlags[0] & CEDB_SORT_DESCENDING);
    }
    PimCallLog log;
    // The log is read before the table's lock is taken, so a slow answer does not hold up reads
    // and closes of other databases.
    if (!PimReadCallLog(log)) {
        SetLastError(ERROR_DEVICE_NOT_CONNECTED);
        return INVALID_HANDLE_VALUE;
    }
    OpenDatabase db;
    db.records = std::move(log.records);
    // The phone hands them out newest first; equal times keep its order.
    std::stable_sort(db.records.begin(), db.records.end(),
                     [ascending](const PimCallRecord& a, const PimCallRecord& b) {
                         // The comparison must be strict: records with equal times have to count
                         // as equivalent, or the sort's result is undefined.
                         return ascending ? a.start < b.start : a.start > b.start;
                     });
    static std::once_flag once;
    // Registered once, before the first handle is added to the table.
    std::call_once(once, [] { PlatformRegisterLocalCloser(CloseDatabaseHandle); });
    auto& t = Databases();
    std::lock_guard<std::mutex> lock(t.lock);
    return LocalTableAddLocked(t, std::move(db));
}

// Returns the record at the read position and moves on only on success, so a call refused for its
// buffer can be repeated for the same record. The record at index 0 has id 1, which leaves 0 to
// mean failure.
CEOID CeReadRecordPropsEx(HANDLE hDbase, DWORD dwFlags, LPWORD lpcPropID, CEPROPID* rgPropID,
                          LPBYTE* lplpBuffer, LPDWORD lpcbBuffer, HANDLE) {
    if (!lpcPropID || !lplpBuffer || !lpcbBuffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto& t = Databases();
    // Held to the end, because db and the layout's texts point into the table and a close on
    // another thread would free them.
    std::lock_guard<std::mutex> lock(t.lock);
    OpenDatabase* db = LocalTableFindLocked(t, hDbase);
    if (!db) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (db->next >= db->records.size()) {
        SetLastError(ERROR_NO_MORE_ITEMS);
        return 0;
    }
    RecordLayout layout = Layout(db->records[db->next], *lpcPropID, rgPropID);
    // The size is handed back as a DWORD, which could not hold more.
    if (layout.bytes > 0xFFFFFFFFu) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    // A buffer that is missing or too small is replaced only with CEDB_ALLOWREALLOC. Otherwise the
    // caller gets the size needed and can try again.
    if (!*lplpBuffer || *lpcbBuffer < layout.bytes) {
        if (!(dwFlags & CEDB_ALLOWREALLOC)) {
            *lpcbBuffer = (DWORD)layout.bytes;
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        // An existing buffer goes to realloc, so it must come from LocalAlloc or LocalReAlloc. It
        // may move, which is why the pointer is handed back along with the size.
        void* grown = *lplpBuffer ? LocalReAlloc(*lplpBuffer, layout.bytes, LMEM_MOVEABLE)
                                  : LocalAlloc(LMEM_FIXED, layout.bytes);
        if (!grown) return 0; // the caller's buffer is left as it was
        *lplpBuffer = (LPBYTE)grown;
        *lpcbBuffer = (DWORD)layout.bytes;
    }
    // After this the caller's count becomes the number of values written, which can be below five
    // when no ids were given.
    WriteRecord(layout, *lplpBuffer);
    *lpcPropID = (WORD)layout.values.size();
    // Record ids count from 1 in the phone's order.
    return (CEOID)(++db->next);
}

int DatabaseOpenCount() {
    auto& t = Databases();
    std::lock_guard<std::mutex> lock(t.lock);
    // Each open adds one entry and each close removes one, so handles left open show up here.
    return (int)t.items.size();
}
