// The calendar and tasks folders: a collection is a snapshot of the phone's items taken
// when the folder's items are asked for; sorting, recurrences and restrictions are done
// here on that snapshot. The objects share nothing but their reference counts, so several
// threads may use them at once.
#include "pim/calendar_internal.h"
#include "pim/calendar_rules.h"
#include "pim/pim_ops.h"

#include "base/errors.h"
#include "com/com.h"
#include "ipc/link.h"
#include "time/time.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <string>
#include <vector>

// Serves the calendar and tasks folders as reference-counted COM objects. PimOpenDefaultFolder
// makes a Folder, whose get_Items sends one request over the link and decodes the reply into a
// Snapshot. A Collection copies its lists from that snapshot, and Item hands out an Appointment or
// Task holding its own copy of one record. Restrict filters a collection's current list into a new
// collection, so IncludeRecurrences has to be set before it, while Sort may come before or after.
// Change notifications take another route: the folder's IItem and its SetProps.
const IID IID_IAppointment = {
    0x5B43F691, 0x202C, 0x11D2, {0x8F, 0x18, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35}};
const IID IID_ITask = {
    0x37C78CE0, 0x202C, 0x11D2, {0x8F, 0x18, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35}};
const IID IID_IDispatch = {
    0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace {

const IID kIID_IFolder = {
    0x05058F26, 0x20BE, 0x11D2, {0x8F, 0x18, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35}};
const IID kIID_ICollection = {
    0xF06748C0, 0x21A5, 0x11D2, {0x8F, 0x18, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35}};
const IID kIID_IPattern = {
    0x38F47300, 0x270F, 0x11D2, {0x8F, 0x18, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35}};

// Adds one to the live count on construction and takes one off on destruction, so an unreleased
// object shows up in PimLiveObjects. The destructor is protected: holders let go with Release, not
// delete.
template <class Interface> class PimObject : public RefCounted<Interface> {
  public:
    PimObject() { PimCountObject(+1); }

  protected:
    ~PimObject() override { PimCountObject(-1); }
    // own is the one id accepted besides IUnknown. Appointment and Task pass IID_IDispatch as own
    // when that is asked for, so both ids yield the same pointer, with a reference added for the
    // caller.
    HRESULT Answer(REFIID iid, REFIID own, void** out) {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == own) {
            *out = static_cast<Interface*>(this);
            this->AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
};

// An empty text still gives a BSTR, of length 0, so a null from SysAllocStringLen means that
// memory ran out. The caller frees the string.
HRESULT GiveText(const std::u16string& text, BSTR* out) {
    if (!out) return E_POINTER;
    *out = SysAllocStringLen(text.data(), (UINT)text.size());
    return *out ? S_OK : E_OUTOFMEMORY;
}

// What an item's reads do once a test switch has made the walk fail past it.
struct Snapshot {
    // Filled by get_Items and const afterwards, because a collection and those restricted from it
    // hold the same one. tasks tells which list is in use; the other stays empty.
    bool tasks = false;
    uint32_t fail_after = 0; // 0: never
    std::vector<PimWireAppointment> appointments;
    std::vector<PimWireTask> tasks_list;
};

class Pattern final : public PimObject<IRecurrencePattern> {
  public:
    Pattern(LONG type, DATE start) : type_(type), start_(start) {}
    HRESULT QueryInterface(REFIID iid, void** out) override {
        return Answer(iid, kIID_IPattern, out);
    }
    HRESULT get_RecurrenceType(LONG* type) override {
        if (!type) return E_POINTER;
        *type = type_;
        return S_OK;
    }
    HRESULT get_PatternStartDate(DATE* start) override {
        if (!start) return E_POINTER;
        *start = start_;
        return S_OK;
    }

  private:
    LONG type_;
    DATE start_;
};

class Appointment final : public PimObject<IAppointment> {
  public:
    Appointment(const PimWireAppointment& a, bool failing) : a_(a), failing_(failing) {}
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IDispatch) return Answer(iid, IID_IDispatch, out);
        return Answer(iid, IID_IAppointment, out);
    }
    HRESULT get_Start(DATE* v) override { return Give(v, a_.start); }
    HRESULT get_End(DATE* v) override { return Give(v, a_.end); }
    HRESULT get_AllDayEvent(VARIANT_BOOL* v) override {
        return Give(v, a_.all_day ? VARIANT_TRUE : VARIANT_FALSE);
    }
    HRESULT get_IsRecurring(VARIANT_BOOL* v) override {
        return Give(v, a_.recur != PIM_RECUR_NONE ? VARIANT_TRUE : VARIANT_FALSE);
    }
    HRESULT get_Location(BSTR* v) override { return failing_ ? E_FAIL : GiveText(a_.location, v); }
    HRESULT get_Subject(BSTR* v) override { return failing_ ? E_FAIL : GiveText(a_.subject, v); }
    // A single appointment reports type 0, which is also the value for daily, so callers need
    // get_IsRecurring to tell the two apart.
    HRESULT GetRecurrencePattern(IRecurrencePattern** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (failing_) return E_FAIL;
        // A single appointment has a pattern too, of no recurrence.
        Pattern* p =
            new (std::nothrow) Pattern(a_.recur == PIM_RECUR_NONE ? 0 : a_.recur,
                                       a_.recur == PIM_RECUR_NONE ? a_.start : a_.pattern_start);
        if (!p) return E_OUTOFMEMORY;
        *out = p;
        return S_OK;
    }

  private:
    template <class T> HRESULT Give(T* out, T value) {
        if (!out) return E_POINTER;
        if (failing_) return E_FAIL;
        *out = value;
        return S_OK;
    }
    PimWireAppointment a_;
    bool failing_;
};

class Task final : public PimObject<ITask> {
  public:
    Task(const PimWireTask& t, bool failing) : t_(t), failing_(failing) {}
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IDispatch) return Answer(iid, IID_IDispatch, out);
        return Answer(iid, IID_ITask, out);
    }
    HRESULT get_DueDate(DATE* v) override { return Give(v, t_.due); }
    HRESULT get_Subject(BSTR* v) override { return failing_ ? E_FAIL : GiveText(t_.subject, v); }
    HRESULT get_Importance(LONG* v) override { return Give(v, (LONG)t_.importance); }
    HRESULT get_Complete(VARIANT_BOOL* v) override {
        return Give(v, t_.complete ? VARIANT_TRUE : VARIANT_FALSE);
    }

  private:
    template <class T> HRESULT Give(T* out, T value) {
        if (!out) return E_POINTER;
        if (failing_) return E_FAIL;
        *out = value;
        return S_OK;
    }
    PimWireTask t_;
    bool failing_;
};

enum SortField { SortNone, SortStart, SortEnd, SortDue };

double LocalNow() {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    DATE d = 0;
    SystemTimeToVariantTime(&st, &d);
    return d;
}

class Collection final : public PimObject<IPOutlookItemCollection> {
  public:
    // The lists are copied because Apply reorders them in place and the snapshot is shared.
    explicit Collection(std::shared_ptr<const Snapshot> s) : s_(std::move(s)) {
        appointments_ = s_->appointments;
        tasks_ = s_->tasks_list;
    }
    HRESULT QueryInterface(REFIID iid, void** out) override {
        return Answer(iid, kIID_ICollection, out);
    }

    HRESULT Sort(BSTR field, VARIANT_BOOL descending) override {
        if (!field) return E_INVALIDARG;
        std::u16string f(field);
        SortField by = f == u"[Start]"     ? SortStart
                       : f == u"[End]"     ? SortEnd
                       : f == u"[DueDate]" ? SortDue
                                           : SortNone;
        // SortNone needs its own test: on the calendar an unknown field would pass the second one,
        // as false != false. The second test ties [DueDate] to tasks and the other fields to the
        // calendar.
        if (by == SortNone || (by == SortDue) != s_->tasks) return E_INVALIDARG;
        sort_ = by;
        descending_ = descending != VARIANT_FALSE;
        Apply();
        return S_OK;
    }

    HRESULT put_IncludeRecurrences(VARIANT_BOOL include) override {
        // Count and Item of this collection do not change; the next Restrict reads the flag.
        recurrences_ = include != VARIANT_FALSE;
        return S_OK;
    }

    HRESULT Restrict(BSTR restriction, IPOutlookItemCollection** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        std::vector<PimClause> clauses;
        if (!restriction || !ParseRestriction(restriction, s_->tasks, &clauses))
            return E_INVALIDARG;
        Collection* c = new (std::nothrow) Collection(s_);
        if (!c) return E_OUTOFMEMORY;
        // The sort order is handed on, but recurrences_ starts false in the new collection.
        // Occurrences keep their master's pattern, so expanding them again would treat each one as
        // a master and make duplicates.
        c->sort_ = sort_;
        c->descending_ = descending_;
        // The constructor copied the whole snapshot, so the lists are emptied to take matches
        // only. Those come from this collection's lists, which lets a second restriction narrow
        // the first.
        c->appointments_.clear();
        c->tasks_.clear();
        if (s_->tasks) {
            for (const PimWireTask& t : tasks_)
                if (TaskMatches(clauses, t)) c->tasks_.push_back(t);
        } else {
            // Expansion comes before matching because the clauses must test each occurrence's own
            // dates: a weekly meeting first held last year falls in this week's range only through
            // an occurrence.
            std::vector<PimWireAppointment> items =
                recurrences_
                    ? ExpandOccurrences(appointments_, RestrictionLowerBound(clauses, LocalNow()))
                    : appointments_;
            for (const PimWireAppointment& a : items)
                if (AppointmentMatches(clauses, a)) c->appointments_.push_back(a);
        }
        c->Apply();
        *out = c;
        return S_OK;
    }

    HRESULT get_Count(int* count) override {
        if (!count) return E_POINTER;
        *count = (int)(s_->tasks ? tasks_.size() : appointments_.size());
        return S_OK;
    }

    HRESULT Item(int index, IDispatch** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        int count = 0;
        get_Count(&count);
        if (index < 1 || index > count) return E_INVALIDARG;
        // With fail_after 3, items 1 to 3 read normally and item 4 onwards fail. The position is
        // the one in this collection as now sorted and restricted. A failing item is still handed
        // out; its getters return the error.
        bool failing = s_->fail_after != 0 && (uint32_t)index > s_->fail_after;
        IDispatch* item = nullptr;
        if (s_->tasks)
            item = new (std::nothrow) Task(tasks_[(size_t)index - 1], failing);
        else
            item = new (std::nothrow) Appointment(appointments_[(size_t)index - 1], failing);
        if (!item) return E_OUTOFMEMORY;
        *out = item;
        return S_OK;
    }

  private:
    void Apply() {
        const bool d = descending_;
        if (sort_ == SortStart || sort_ == SortEnd) {
            const bool start = sort_ == SortStart;
            // std::stable_sort needs a strict order, so descending uses > and not >=. Items with
            // equal keys keep their earlier order: sorting by [End] and then by [Start] leaves
            // items of the same start ordered by end.
            std::stable_sort(appointments_.begin(), appointments_.end(),
                             [&](const PimWireAppointment& a, const PimWireAppointment& b) {
                                 double x = start ? a.start : a.end, y = start ? b.start : b.end;
                                 return d ? x > y : x < y;
                             });
        } else if (sort_ == SortDue) {
            std::stable_sort(tasks_.begin(), tasks_.end(),
                             [&](const PimWireTask& a, const PimWireTask& b) {
                                 return d ? a.due > b.due : a.due < b.due;
                             });
        }
    }

    std::shared_ptr<const Snapshot> s_;
    std::vector<PimWireAppointment> appointments_;
    std::vector<PimWireTask> tasks_;
    SortField sort_ = SortNone;
    bool descending_ = false;
    bool recurrences_ = false;
};

// A folder, and its IItem for the notification property.
class Folder final : public PimObject<IFolder> {
  public:
    // The item's pointer back to the folder is not counted; a counted one would be a cycle that
    // keeps the folder alive.
    Folder(int folder, HWND window) : folder_(folder), window_(window) { item_.owner_ = this; }
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IItem) {
            if (!out) return E_POINTER;
            *out = static_cast<IItem*>(&item_);
            AddRef();
            return S_OK;
        }
        return Answer(iid, kIID_IFolder, out);
    }

    HRESULT get_Items(IPOutlookItemCollection** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        auto s = std::make_shared<Snapshot>();
        s->tasks = folder_ == PIM_DEFAULT_TASKS;
        std::vector<uint8_t> reply;
        if (!LinkCall(s->tasks ? OP_PIM_TASK_LIST : OP_PIM_CAL_LIST, WireWriter{}, reply))
            return E_FAIL;
        WireReader r = WireReaderOf(reply);
        // The reply holds fail_after, the number of items and then the items. The loop also
        // watches r.ok, so a count larger than the data ends at the first failed read, and the
        // caller gets E_FAIL instead of a shortened list.
        s->fail_after = WireGetU32(r);
        uint32_t n = WireGetU32(r);
        for (uint32_t i = 0; i < n && r.ok; i++) {
            if (s->tasks)
                s->tasks_list.push_back(PimGetTask(r));
            else
                s->appointments.push_back(PimGetAppointment(r));
        }
        if (!r.ok) return E_FAIL;
        Collection* c = new (std::nothrow) Collection(s);
        if (!c) return E_OUTOFMEMORY;
        *out = c;
        return S_OK;
    }

  private:
    // The folder seen as an item: it shares the folder's reference count.
    struct FolderItem final : IItem {
        Folder* owner_ = nullptr;
        Folder* owner() { return owner_; }
        HRESULT QueryInterface(REFIID iid, void** out) override {
            // Going through the folder makes both interfaces give the same IUnknown pointer, as
            // COM's identity rule demands.
            return owner()->QueryInterface(iid, out);
        }
        ULONG AddRef() override { return owner()->AddRef(); }
        ULONG Release() override { return owner()->Release(); }
        HRESULT GetOid(CEOID* oid) override {
            if (!oid) return E_POINTER;
            *oid = (CEOID)owner()->folder_;
            return S_OK;
        }
        HRESULT OpenProperty(CEPROPID, DWORD, IStream** stream) override {
            if (stream) *stream = nullptr;
            return E_PIM_NOTFOUND;
        }
        HRESULT SetProps(ULONG, WORD count, CEPROPVAL* values) override {
            if (!values || count == 0) return E_INVALIDARG;
            // Each property is sent as its own request right after its check, so an error at the
            // third leaves the first two in effect.
            for (WORD i = 0; i < count; i++) {
                if (values[i].propid != PIMPR_FOLDERNOTIFICATIONS) return E_INVALIDARG;
                WireWriter w;
                WirePutU32(w, (uint32_t)owner()->window_);
                WirePutU32(w, (uint32_t)owner()->folder_);
                WirePutU32(w, values[i].val.ulVal ? 1 : 0);
                std::vector<uint8_t> reply;
                if (!LinkCall(OP_PIM_SUBSCRIBE, w, reply)) return E_FAIL;
                WireReader r = WireReaderOf(reply);
                uint32_t error = WireGetU32(r);
                if (!r.ok) return E_FAIL;
                // Wraps a nonzero error from the reply as a Win32 HRESULT: 5 becomes 0x80070005.
                if (error) return (HRESULT)(0x80070000u | (error & 0xFFFF));
            }
            return S_OK;
        }
    };

    int folder_;
    HWND window_;
    FolderItem item_;
};

} // namespace

// Does not contact the phone: the first request goes out in get_Items or SetProps, so a broken
// link shows up there and not here.
HRESULT PimOpenDefaultFolder(HWND window, int folder, IFolder** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (folder != PIM_DEFAULT_CALENDAR && folder != PIM_DEFAULT_TASKS) return E_INVALIDARG;
    Folder* f = new (std::nothrow) Folder(folder, window);
    if (!f) return E_OUTOFMEMORY;
    *out = f;
    return S_OK;
}
