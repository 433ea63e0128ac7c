/*
 * Serves events, mutexes and threads from one in-process table guarded by g_lock. Handles map to
 * shared objects, so several handles can lead to one object, which lives until its last reference
 * goes. A wait becomes a Waiter on the caller's stack that Try tests against the table; when it
 * cannot complete it is parked and tried again each time a state change notifies g_changed. The
 * helpers that touch the table expect g_lock to be held, while the Local functions that use it
 * take the lock themselves.
 */
#include "kernel/local_objects.h"

#include "base/errors.h"
#include "kernel/sync.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

enum class Kind { Event, Mutex, Thread };

struct Obj {
    Kind kind = Kind::Event;
    // Lets LocalClose find the g_names entry; empty for an unnamed object.
    std::u16string name;
    bool manual = false; // events
    bool signaled = false;
    DWORD owner = 0; // mutexes
    // Releases the owner still owes; 0 while nobody owns it.
    DWORD count = 0;
    // Set when the owner ends still holding it, cleared by the next Acquire.
    bool abandoned = false;
    DWORD tid = 0; // threads
    bool ended = false;
    DWORD exit_code = STILL_ACTIVE;
};
typedef std::shared_ptr<Obj> ObjPtr;

ObjPtr NewObj(Kind kind) {
    auto o = std::make_shared<Obj>();
    o->kind = kind;
    return o;
}

struct Waiter {
    DWORD tid;
    std::vector<HANDLE> handles;
    bool all;
    bool done = false;
    DWORD result = 0;
    DWORD error = 0;
};

// One lock for the whole table: waits must see every object at one instant.
// Never destroyed: a detached thread may still wait on them while the program exits.
std::mutex& g_lock = *new std::mutex;
std::condition_variable& g_changed = *new std::condition_variable;

std::map<HANDLE, ObjPtr>& g_handles = *new std::map<HANDLE, ObjPtr>;
// Weak, so a name does not keep its object alive after the last handle closes.
std::map<std::u16string, std::weak_ptr<Obj>>& g_names =
    *new std::map<std::u16string, std::weak_ptr<Obj>>;
std::list<Waiter*>& g_parked = *new std::list<Waiter*>; // oldest first
// Ids of terminated threads whose function has not returned yet; Try fails their waits.
std::set<DWORD>& g_terminated = *new std::set<DWORD>;
HANDLE g_next_handle = LOCAL_OBJECT_HANDLE_BASE;
// Atomic because LocalCreateThread draws an id without holding g_lock.
std::atomic<DWORD> g_next_tid{0x10000};
// 0 until the thread has an id, so 0 can also stand for "no owner" in a mutex.
thread_local DWORD t_tid = 0;

HANDLE AddHandle(ObjPtr obj) {
    HANDLE h = g_next_handle;
    g_next_handle += 4;
    g_handles[h] = std::move(obj);
    return h;
}

Obj* Find(HANDLE h, Kind kind) {
    auto it = g_handles.find(h);
    return it == g_handles.end() || it->second->kind != kind ? nullptr : it->second.get();
}

// Opens the named object when it exists; otherwise makes a new one.
HANDLE CreateOrOpen(Kind kind, LPCWSTR name, const ObjPtr& fresh) {
    std::u16string key = name ? name : u"";
    if (!key.empty()) {
        auto it = g_names.find(key);
        if (it != g_names.end()) {
            // An entry whose object is gone counts as free and is overwritten below.
            if (ObjPtr existing = it->second.lock()) {
                if (existing->kind != kind) {
                    SetLastError(ERROR_INVALID_HANDLE);
                    return 0;
                }
                SetLastError(ERROR_ALREADY_EXISTS);
                // A further handle to the same object. The caller's fresh one is dropped with its
                // initial state, so asking to own an existing mutex does not take it.
                return AddHandle(existing);
            }
        }
        fresh->name = key;
        g_names[key] = fresh;
    }
    SetLastError(ERROR_SUCCESS);
    return AddHandle(fresh);
}

bool Signaled(const Obj& o, DWORD tid) {
    switch (o.kind) {
    case Kind::Event:
        return o.signaled;
    case Kind::Mutex:
        // True for the owner as well, so a recursive wait does not block.
        return o.owner == 0 || o.owner == tid;
    case Kind::Thread:
        return o.ended;
    }
    return false;
}

// Call only once Signaled holds. An auto-reset event is used up and a mutex gains one level;
// manual-reset events and threads stay signalled for other waiters.
void Acquire(Obj& o, DWORD tid) {
    if (o.kind == Kind::Event && !o.manual) o.signaled = false;
    if (o.kind == Kind::Mutex) {
        if (o.owner == tid) {
            o.count++;
        } else {
            o.owner = tid;
            o.count = 1;
        }
        o.abandoned = false;
    }
}

bool Finish(Waiter& w, DWORD result, DWORD error) {
    w.done = true;
    w.result = result;
    w.error = error;
    return true;
}

// Whether w completes now; takes what it waits for when it does.
bool Try(Waiter& w) {
    if (w.done) return true;
    // Comes before the handles are looked at, so a terminated thread takes nothing more.
    if (g_terminated.count(w.tid)) return Finish(w, WAIT_FAILED, ERROR_INVALID_FUNCTION);
    std::vector<Obj*> objs;
    for (HANDLE h : w.handles) {
        auto it = g_handles.find(h);
        // This also ends a wait whose handle is closed meanwhile: LocalClose wakes the waiter,
        // which no longer finds the handle.
        if (it == g_handles.end()) return Finish(w, WAIT_FAILED, ERROR_INVALID_HANDLE);
        objs.push_back(it->second.get());
    }
    if (!w.all) {
        for (size_t i = 0; i < objs.size(); i++) {
            if (!Signaled(*objs[i], w.tid)) continue;
            // Read before Acquire, which clears the flag.
            DWORD base = objs[i]->abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0;
            Acquire(*objs[i], w.tid);
            return Finish(w, base + (DWORD)i, 0);
        }
        return false;
    }
    // Check every object before taking the first, so a wait that cannot complete changes nothing.
    for (Obj* o : objs)
        if (!Signaled(*o, w.tid)) return false;
    DWORD result = WAIT_OBJECT_0;
    // Runs backwards so that the lowest abandoned index wins: with objects 1 and 3 abandoned the
    // result is WAIT_ABANDONED_0 + 1.
    for (size_t i = objs.size(); i-- > 0;)
        if (objs[i]->abandoned) result = WAIT_ABANDONED_0 + (DWORD)i;
    for (Obj* o : objs)
        Acquire(*o, w.tid);
    return Finish(w, result, 0);
}

void AbandonMutexesOf(DWORD tid) {
    for (auto& [h, o] : g_handles) {
        // A mutex with two handles is met twice; after the first time its owner is 0 and it no
        // longer matches.
        if (o->kind == Kind::Mutex && o->owner == tid) {
            o->owner = 0;
            o->count = 0;
            o->abandoned = true;
        }
    }
}

// The thread has ended as far as waiters can tell. Under g_lock.
void EndThread(Obj& t, DWORD exit_code) {
    // The first end counts: a thread terminated with code 5 keeps that code when its function
    // returns later.
    if (t.ended) return;
    t.ended = true;
    t.exit_code = exit_code;
    AbandonMutexesOf(t.tid);
    g_changed.notify_all();
}

} // namespace

bool LocalIsObject(HANDLE h) {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_handles.count(h) != 0;
}

HANDLE LocalCreateEvent(BOOL manual, BOOL initial, LPCWSTR name) {
    std::lock_guard<std::mutex> lock(g_lock);
    auto e = NewObj(Kind::Event);
    e->manual = manual != FALSE;
    e->signaled = initial != FALSE;
    return CreateOrOpen(Kind::Event, name, e);
}

BOOL LocalEventModify(HANDLE h, DWORD func) {
    std::lock_guard<std::mutex> lock(g_lock);
    Obj* e = Find(h, Kind::Event);
    if (!e) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    switch (func) {
    case EVENT_SET:
        e->signaled = true;
        break;
    case EVENT_RESET:
        e->signaled = false;
        break;
    case EVENT_PULSE:
        // Settle the waits parked on it at this instant, then leave it reset.
        e->signaled = true;
        // The parked threads cannot run while g_lock is held, so Try completes their waits for
        // them, oldest first; each finds done set when it wakes. A wait for all that still lacks
        // another object stays parked.
        for (Waiter* w : g_parked) {
            if (w->done) continue;
            bool on_it = false;
            for (HANDLE wh : w->handles) {
                auto it = g_handles.find(wh);
                if (it != g_handles.end() && it->second.get() == e) on_it = true;
            }
            if (on_it) Try(*w); // the first taker resets an auto-reset event
        }
        e->signaled = false;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    g_changed.notify_all();
    return TRUE;
}

HANDLE LocalCreateMutex(BOOL initial_owner, LPCWSTR name) {
    std::lock_guard<std::mutex> lock(g_lock);
    auto m = NewObj(Kind::Mutex);
    if (initial_owner) {
        m->owner = LocalThreadId();
        m->count = 1;
    }
    return CreateOrOpen(Kind::Mutex, name, m);
}

BOOL LocalReleaseMutex(HANDLE h) {
    std::lock_guard<std::mutex> lock(g_lock);
    Obj* m = Find(h, Kind::Mutex);
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (m->owner == 0 || m->owner != LocalThreadId()) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    if (--m->count == 0) m->owner = 0;
    g_changed.notify_all();
    return TRUE;
}

DWORD LocalWait(DWORD count, const HANDLE* handles, BOOL all, DWORD ms) {
    // Fixed once, so wakes for unrelated changes do not lengthen the wait. Not used for INFINITE.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::unique_lock<std::mutex> lock(g_lock);
    Waiter w{LocalThreadId(), std::vector<HANDLE>(handles, handles + count), all != FALSE};
    // A zero timeout gets this one try and is not parked.
    if (!Try(w) && ms != 0) {
        g_parked.push_back(&w);
        while (!Try(w)) {
            if (ms == INFINITE) {
                g_changed.wait(lock);
            } else if (g_changed.wait_until(lock, deadline) == std::cv_status::timeout) {
                // One last look, since the objects may have become free just as the time ran out.
                if (!Try(w)) Finish(w, WAIT_TIMEOUT, 0);
            }
        }
        // w lives on this stack, so it must leave the list before the function returns.
        g_parked.remove(&w);
    }
    if (!w.done) return WAIT_TIMEOUT;
    if (w.result == WAIT_FAILED) SetLastError(w.error);
    return w.result;
}

BOOL LocalClose(HANDLE h) {
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = g_handles.find(h);
    if (it == g_handles.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Copied first, because the erase may destroy the object.
    std::u16string name = it->second->name;
    g_handles.erase(it);
    auto n = g_names.find(name);
    // The name goes only with the object: while another handle is open, expired() is false and the
    // name can still be opened.
    if (!name.empty() && n != g_names.end() && n->second.expired()) g_names.erase(n);
    g_changed.notify_all(); // waits on it now fail
    return TRUE;
}

HANDLE LocalCreateThread(LPTHREAD_START_ROUTINE start, LPVOID param, LPDWORD thread_id) {
    auto t = NewObj(Kind::Thread);
    t->tid = g_next_tid.fetch_add(4);
    HANDLE h;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        h = AddHandle(t);
    }
    try {
        // The thread holds its own reference to t, so closing the handle while it runs leaves the
        // object valid for EndThread.
        std::thread([t, start, param] {
            t_tid = t->tid;
            DWORD code = start(param);
            std::lock_guard<std::mutex> lock(g_lock);
            EndThread(*t, code); // no effect once terminated
            g_terminated.erase(t->tid);
        }).detach();
    } catch (const std::system_error&) {
        // The handle was added before the start, so a failed start has to take it out again.
        LocalClose(h);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    if (thread_id) *thread_id = t->tid;
    return h;
}

BOOL LocalTerminateThread(HANDLE h, DWORD exit_code) {
    std::lock_guard<std::mutex> lock(g_lock);
    Obj* t = Find(h, Kind::Thread);
    if (!t) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!t->ended) {
        // The host thread is not stopped. It counts as ended from here on, its mutexes are
        // abandoned, and its waits fail until its function returns.
        g_terminated.insert(t->tid);
        EndThread(*t, exit_code);
    }
    return TRUE;
}

BOOL LocalGetExitCodeThread(HANDLE h, LPDWORD exit_code) {
    std::lock_guard<std::mutex> lock(g_lock);
    Obj* t = Find(h, Kind::Thread);
    if (!t) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *exit_code = t->ended ? t->exit_code : STILL_ACTIVE;
    return TRUE;
}

DWORD LocalThreadId() {
    // Serves threads that LocalCreateThread did not start, such as the main one: the id is drawn
    // at first use and then kept.
    if (!t_tid) t_tid = g_next_tid.fetch_add(4);
    return t_tid;
}

int LocalParkedWaits() {
    std::lock_guard<std::mutex> lock(g_lock);
    return (int)g_parked.size();
}
