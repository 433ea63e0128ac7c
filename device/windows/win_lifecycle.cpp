// The windows area's part in the phone's life: its start, the end of a thread (whose
// windows, queue, timers and subclasses go with it) and its lines in `status`.
#include "windows/win_state.h"

#include <algorithm>

namespace {

void Start(uint32_t) {
    JournalBegin();
    WinCreateSystemWindows();
    DevicePostMessage = WinDevicePost;
}

void ThreadEnded(uint32_t tid) {
    WinState& s = Win();
    std::vector<uint32_t> owned;
    for (auto& [h, w] : s.windows)
        if (w.tid == tid && w.pid != WIN_SYSTEM_PID) owned.push_back(h);
    WinRemoveWindows(owned);
    // What the thread was to handle goes to the procedures below its subclasses.
    WinSentThreadEnded(tid);
    for (auto& [h, w] : s.windows) {
        auto gone = [tid](const WinProcEntry& e) { return e.tid == tid; };
        w.procs.erase(std::remove_if(w.procs.begin(), w.procs.end(), gone), w.procs.end());
    }
    for (auto it = s.tokens.begin(); it != s.tokens.end();)
        it = it->second.tid == tid ? s.tokens.erase(it) : std::next(it);
    WinTimersThreadEnded(tid);
    WinHooksThreadEnded(tid);
    s.queues.erase(tid);
    DeviceKick();
}

std::string Status() {
    size_t waiting = 0;
    for (auto& [tid, q] : Win().queues)
        waiting += q.sent.size() + q.posted.size() + q.input.size();
    return "windows " + std::to_string(Win().windows.size()) + "\nmessages waiting " +
           std::to_string(waiting) + "\n";
}

DEVICE_HOOK(HOOK_START, 50, Start);
DEVICE_HOOK(HOOK_THREAD_END, 50, ThreadEnded);
DEVICE_STATUS(Status);

} // namespace
