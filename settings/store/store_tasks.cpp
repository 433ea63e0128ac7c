/*
 * Carries work from the threads that post it to the one that runs it, through a single queue
 * guarded by a spin lock. The Post functions build a task with its text copied in, so the caller's
 * buffer may go away at once, and PostStoreUiTask refuses it when the queue is full.
 * RunStoreUiTasks takes the tasks out one by one and hands them to the entries of the StoreUi
 * table, skipping empty entries. An imported text is first copied into g_values and then shown
 * through its picker or label refresh.
 */
#include "store_tasks.h"

#include "store_values.h"
#include "theme_reg_text.h"

#include "common/log.h"
#include "text/utf.h"
#include "text/wstring.h"

#include <atomic>
#include <deque>

void (*g_store_task_echo)(const StoreUiTask& task) = nullptr;

namespace {

// Held only for a push or a pop: a spin is cheaper than a kernel object here.
std::atomic_flag g_lock = ATOMIC_FLAG_INIT;
// Built on first use. The lock must be held for as long as the returned reference is used.
std::deque<StoreUiTask>& Queue() {
    static std::deque<StoreUiTask> queue;
    return queue;
}

// The destructor frees the lock on every way out of a scope, early returns included. It is not
// recursive: a thread that takes it twice spins forever.
struct Locked {
    Locked() {
        while (g_lock.test_and_set(std::memory_order_acquire)) {
        }
    }
    ~Locked() { g_lock.clear(std::memory_order_release); }
};

// Copies the front task out before removing it, so the caller can run it with the lock free. On an
// empty queue the task is left untouched.
bool Pop(StoreUiTask* task) {
    Locked hold;
    if (Queue().empty()) return false;
    *task = Queue().front();
    Queue().pop_front();
    return true;
}

// The task starts zeroed, so a null text becomes an empty one. A longer text is cut to MAX_PATH -
// 1 characters.
StoreUiTask Task(StoreTaskKind kind, LPCWSTR text) {
    StoreUiTask t{};
    t.kind = kind;
    if (text) StringCchCopyW(t.text, MAX_PATH, text);
    return t;
}

// The in-memory copy of one imported text, then its label.
void RunImported(const StoreUiTask& t) {
    if (t.field < 0 || t.field >= THEME_REG_COUNT) return;
    StoreField f;
    // A name that belongs to a byte or dword has a null text pointer and is ignored.
    if (!FindStoreField(kThemeRegNames[t.field].name, &f) || !f.text) return;
    size_t n = wcslen(t.text);
    // TimeFormat holds 20 characters, so at most 19 are copied and the terminator takes the last
    // place.
    if (n > f.chars - 1) n = f.chars - 1; // cut before the copy
    for (size_t i = 0; i < n; i++)
        f.text[i] = t.text[i];
    f.text[n] = 0;
    const StoreUi& ui = GetStoreUi();
    static const struct {
        const WCHAR* name;
        int picker; // -1: a refresh
        StoreRefresh refresh;
    } kLabels[] = {
        {u"TimeFormat", (int)StorePicker::SelectTimeFormat, StoreRefresh::RefreshWallpaperLabel},
        {u"ClockPath", (int)StorePicker::SelectClockPath, StoreRefresh::RefreshWallpaperLabel},
        {u"Time2Format", (int)StorePicker::SelectTime2Format, StoreRefresh::RefreshWallpaperLabel},
        {u"Clock2Path", (int)StorePicker::SelectClock2Path, StoreRefresh::RefreshWallpaperLabel},
        {u"Wallpaper", -1, StoreRefresh::RefreshWallpaperLabel},
        {u"WallpaperL", -1, StoreRefresh::RefreshWallpaperLLabel},
        {u"LockSound", -1, StoreRefresh::RefreshLockSoundItem},
        {u"UnlockSound", -1, StoreRefresh::RefreshUnlockSoundItem},
    };
    // A text without a row in the table is copied to memory and needs no label work.
    for (const auto& l : kLabels) {
        if (_wcsicmp(l.name, kThemeRegNames[t.field].name) != 0) continue;
        if (l.picker >= 0) {
            // The picker searches its presets for the text just stored, so the copy above has to
            // come first.
            if (ui.select) ui.select((StorePicker)l.picker, PICKER_FIND_STORED);
        } else if (ui.refresh) {
            ui.refresh(l.refresh);
        }
    }
}

} // namespace

bool PostStoreUiTask(const StoreUiTask& task) {
    {
        Locked hold;
        // With 64 tasks waiting the next one is refused; tasks already queued are never pushed
        // out.
        if (Queue().size() >= STORE_TASK_LIMIT) {
            WriteLog(u"Store task dropped");
            return false;
        }
        Queue().push_back(task);
    }
    // Called on the posting thread after the lock is released, so the echo may itself use the
    // queue. The task may already have run by then.
    if (g_store_task_echo) g_store_task_echo(task);
    return true;
}

bool PostThemeText(ThemeTextLine line, LPCWSTR text) {
    StoreUiTask t = Task(StoreTaskKind::ThemeText, text);
    t.line = line;
    return PostStoreUiTask(t);
}

bool PostOverlayStart() {
    return PostStoreUiTask(Task(StoreTaskKind::OverlayStart, nullptr));
}

bool PostKeepAwake(bool on) {
    StoreUiTask t = Task(StoreTaskKind::KeepAwake, nullptr);
    t.on = on;
    return PostStoreUiTask(t);
}

bool PostImportedText(int field, LPCWSTR text) {
    StoreUiTask t = Task(StoreTaskKind::ImportedText, text);
    t.field = field;
    return PostStoreUiTask(t);
}

int RunStoreUiTasks() {
    const StoreUi& ui = GetStoreUi();
    int count = 0;
    StoreUiTask t;
    // The lock is free while a task runs, so a handler may post; what it posts is run in this same
    // pass.
    while (Pop(&t)) {
        count++;
        switch (t.kind) {
        case StoreTaskKind::ThemeText:
            if (ui.theme_text) ui.theme_text(t.line, t.text);
            break;
        case StoreTaskKind::OverlayStart:
            if (ui.theme_overlay_start) ui.theme_overlay_start();
            break;
        case StoreTaskKind::KeepAwake:
            if (ui.keep_awake) ui.keep_awake(t.on);
            break;
        case StoreTaskKind::ImportedText:
            RunImported(t);
            break;
        }
    }
    return count;
}

// Only a snapshot, since another thread may post right after the lock is released.
size_t PendingStoreUiTasks() {
    Locked hold;
    return Queue().size();
}

std::string DescribeStoreUiTask(const StoreUiTask& t) {
    switch (t.kind) {
    case StoreTaskKind::ThemeText:
        return std::string("task theme_text ") + ThemeTextLineName(t.line) + " " +
               Utf16ToUtf8(t.text);
    case StoreTaskKind::OverlayStart:
        return "task theme_overlay_start";
    case StoreTaskKind::KeepAwake:
        return t.on ? "task keep_awake 1" : "task keep_awake 0";
    case StoreTaskKind::ImportedText:
        // An index outside the theme names prints as "?", so -1 with the text abc gives "task
        // import ?=abc".
        return std::string("task import ") +
               (t.field >= 0 && t.field < THEME_REG_COUNT
                    ? Utf16ToUtf8(kThemeRegNames[t.field].name)
                    : std::string("?")) +
               "=" + Utf16ToUtf8(t.text);
    }
    return "task";
}
