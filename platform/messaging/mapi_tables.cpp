// Tables: a snapshot of rows taken when the table is made, sorted by one key, read a few
// rows at a time into buffers the caller frees.
#include "messaging/mapi_internal.h"

#include "text/wstring.h"

#include <algorithm>
#include <cstring>

// Builds property cells and entry identifiers, and serves rows of such cells through IMAPITable.
// NewMapiTable moves the rows into a Table; SortTable reorders them in place and QueryRows copies
// them out in batches from a position that moves forward until the next sort. Fill shapes each
// copied row by the tags SetColumns stored. A cell's tag decides which of its fields counts, and
// sorting and filling both rely on that. Each Table is counted in g_mapi_live for as long as it
// exists.
std::atomic<int> g_mapi_live{0};

const IID IID_IMAPITable = {
    0x6d0c2b10, 0x5c4e, 0x4a44, {0x9e, 0x31, 0x17, 0x5f, 0x3a, 0x61, 0x20, 0x01}};

// Sets just the field that goes with a PT_LONG tag. Less and Fill choose the field to read by the
// tag's type, so a tag of another type would make them read a field that was not set here. The
// makers below pair tag and field the same way.
PropCell NumberCell(ULONG tag, ULONG value) {
    PropCell c;
    c.tag = tag;
    c.number = value;
    return c;
}

PropCell TimeCell(ULONG tag, uint64_t filetime) {
    PropCell c;
    c.tag = tag;
    c.time = filetime;
    return c;
}

PropCell TextCell(ULONG tag, const std::u16string& text) {
    PropCell c;
    c.tag = tag;
    c.text = text;
    return c;
}

PropCell BytesCell(ULONG tag, const std::vector<BYTE>& bytes) {
    PropCell c;
    c.tag = tag;
    c.bytes = bytes;
    return c;
}

// The id goes low byte first into bytes 5 to 8: 0x0102 is stored as 02 01 00 00. ParseEntryId
// reads this layout back, so the two must change together.
std::vector<BYTE> MakeEntryId(char kind, uint32_t id) {
    return {0, 0, 0, 0, (BYTE)kind, (BYTE)id, (BYTE)(id >> 8), (BYTE)(id >> 16), (BYTE)(id >> 24)};
}

bool ParseEntryId(const ENTRYID* entry, ULONG size, char kind, uint32_t* id) {
    // The length must be settled first, because bytes 4 to 8 are then read without further tests.
    if (!entry || size != 9) return false;
    const BYTE* b = reinterpret_cast<const BYTE*>(entry);
    if (b[4] != (BYTE)kind) return false;
    *id = (uint32_t)b[5] | (uint32_t)b[6] << 8 | (uint32_t)b[7] << 16 | (uint32_t)b[8] << 24;
    // Id 0 stands for no entry and is refused even when length and kind fit.
    return *id != 0;
}

namespace {

// Compares the whole tag, type included, so the same property id under another type is not found.
// Of duplicate tags the first cell wins.
const PropCell* Find(const PropRow& row, ULONG tag) {
    for (const PropCell& c : row)
        if (c.tag == tag) return &c;
    return nullptr;
}

// Rows without the key sort before every row that has it.
bool Less(const PropRow& a, const PropRow& b, ULONG tag) {
    const PropCell* x = Find(a, tag);
    const PropCell* y = Find(b, tag);
    // True only when a alone lacks the key. Two rows without it are equal, as the strict ordering
    // of std::stable_sort requires.
    if (!x || !y) return !x && y;
    switch (PROP_TYPE(tag)) {
    case PT_LONG:
        return x->number < y->number;
    case PT_SYSTIME:
        return x->time < y->time;
    case PT_UNICODE:
        return x->text < y->text;
    case PT_BINARY:
        return x->bytes < y->bytes;
    // Keys of other types compare as equal, so sorting leaves such rows in the order they had.
    default:
        return false;
    }
}

class Table final : public RefCounted<IMAPITable> {
  public:
    explicit Table(std::vector<PropRow> rows) : rows_(std::move(rows)) { g_mapi_live++; }

    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IMAPITable) {
            *out = static_cast<IMAPITable*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }

    HRESULT SetColumns(const SPropTagArray* columns, ULONG) override {
        if (!columns || columns->cValues == 0) return E_INVALIDARG;
        // Copies the tags, so the caller's array is not needed after the call. The read position
        // stays where it is.
        columns_.assign(columns->aulPropTag, columns->aulPropTag + columns->cValues);
        return S_OK;
    }

    HRESULT SortTable(const SSortOrderSet* order, ULONG) override {
        if (!order || order->cSorts != 1) return E_INVALIDARG;
        const ULONG tag = order->aSort[0].ulPropTag;
        const bool descend = order->aSort[0].ulOrder == TABLE_SORT_DESCEND;
        // Descending order swaps the arguments; negating the result would make equal rows each
        // less than the other. Rows with equal keys keep their earlier order both ways, and rows
        // without the key come last when descending.
        std::stable_sort(rows_.begin(), rows_.end(), [&](const PropRow& a, const PropRow& b) {
            return descend ? Less(b, a, tag) : Less(a, b, tag);
        });
        // The old position means nothing in the new order, so reading starts again at the top.
        next_ = 0;
        return S_OK;
    }

    HRESULT QueryRows(LONG count, ULONG, LPSRowSet* out) override {
        if (!out || count <= 0) return E_INVALIDARG;
        *out = nullptr;
        // next_ never passes rows_.size(), so the subtraction cannot wrap. With 2 rows left a
        // count of 5 gives n = 2; at the end n is 0 and the caller gets an empty set with S_OK.
        size_t n = std::min<size_t>((size_t)count, rows_.size() - next_);
        LPSRowSet set = nullptr;
        // SRowSet already has room for one SRow, so 3 rows need space for 2 more.
        ULONG bytes = (ULONG)(sizeof(SRowSet) + (n ? n - 1 : 0) * sizeof(SRow));
        if (FAILED(MAPIAllocateBuffer(bytes, (void**)&set))) return MAPI_E_NOT_ENOUGH_MEMORY;
        memset(set, 0, bytes);
        for (size_t i = 0; i < n; i++) {
            if (!Fill(set->aRow[i], rows_[next_ + i])) {
                set->cRows = (ULONG)i;
                FreeProws(set);
                return MAPI_E_NOT_ENOUGH_MEMORY;
            }
            set->cRows = (ULONG)(i + 1);
        }
        // Moves on only after every row was copied, so a failed call leaves the position
        // unchanged.
        next_ += n;
        *out = set;
        return S_OK;
    }

  private:
    ~Table() override { g_mapi_live--; }

    // One row's values in the set columns (all of its values when none are set), each
    // with its own buffer that the row's values buffer carries.
    bool Fill(SRow& out, const PropRow& row) {
        std::vector<ULONG> tags = columns_;
        if (tags.empty())
            for (const PropCell& c : row)
                tags.push_back(c.tag);
        LPSPropValue values = nullptr;
        // Room for at least one value, so a row without cells still gets a buffer.
        ULONG bytes = (ULONG)(std::max<size_t>(tags.size(), 1) * sizeof(SPropValue));
        if (FAILED(MAPIAllocateBuffer(bytes, (void**)&values))) return false;
        memset(values, 0, bytes);
        out.lpProps = values;
        out.cValues = (ULONG)tags.size();
        for (size_t i = 0; i < tags.size(); i++) {
            SPropValue& v = values[i];
            const PropCell* c = Find(row, tags[i]);
            if (!c) {
                // The slot is kept so that value i still answers column i. Only the type in the
                // tag changes: 0x12340003 comes back as 0x1234000A.
                v.ulPropTag = PROP_TAG(PT_ERROR, PROP_ID(tags[i]));
                v.Value.err = MAPI_E_NOT_FOUND;
                continue;
            }
            v.ulPropTag = c->tag;
            switch (PROP_TYPE(c->tag)) {
            case PT_LONG:
                v.Value.ul = c->number;
                break;
            case PT_SYSTIME:
                v.Value.ft.dwLowDateTime = (DWORD)c->time;
                v.Value.ft.dwHighDateTime = (DWORD)(c->time >> 32);
                break;
            case PT_UNICODE: {
                void* p = nullptr;
                // Counts the terminator too: "Hi" takes 3 units, 6 bytes.
                ULONG size = (ULONG)((c->text.size() + 1) * sizeof(WCHAR));
                if (FAILED(MAPIAllocateMore(size, values, &p))) return false;
                memcpy(p, c->text.c_str(), size);
                v.Value.lpszW = static_cast<LPWSTR>(p);
                break;
            }
            case PT_BINARY: {
                void* p = nullptr;
                if (FAILED(MAPIAllocateMore((ULONG)c->bytes.size(), values, &p))) return false;
                // data() of an empty vector may be null, which memcpy must not be given even for
                // zero bytes.
                if (!c->bytes.empty()) memcpy(p, c->bytes.data(), c->bytes.size());
                v.Value.bin.cb = (ULONG)c->bytes.size();
                v.Value.bin.lpb = static_cast<LPBYTE>(p);
                break;
            }
            // Other types keep their tag, with the value left at the zeros from memset.
            default:
                break;
            }
        }
        return true;
    }

    std::vector<PropRow> rows_;
    std::vector<ULONG> columns_;
    size_t next_ = 0;
};

} // namespace

// Gives nullptr when there is no memory for the table object, so the result needs a check before
// use.
IMAPITable* NewMapiTable(std::vector<PropRow> rows) {
    return new (std::nothrow) Table(std::move(rows));
}
