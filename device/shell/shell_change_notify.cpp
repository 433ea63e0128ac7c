// The shell's change notification: a window watches one folder of the phone, and the
// phone watches the folder's host directory with inotify, so files written by a program
// through the layer and files put into fs/ from outside are seen alike. Only entries
// directly in the folder count. A new file is announced once its writer has closed it
// (or when it is moved in), so no reader meets it half written; while one message waits
// unread in a window's queue no second one is posted, so a hundred files copied in give
// one reload.
#include "base/errors.h"
#include "core/device.h"
#include "file/path_map.h"
#include "shell/shell.h"
#include "shell/shell_ops.h"
#include "windows/windows.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Registration {
    uint32_t pid = 0;
    uint32_t mask = 0;
    int wd = -1; // -1 once the folder itself is gone
};

struct ChangeNotify {
    int fd = -1;
    std::map<uint32_t, Registration> by_window;
    // Files created in a watched folder and still open for writing, per watch.
    std::map<int, std::set<std::string>> unclosed;
};

ChangeNotify g_change;

constexpr uint32_t kWatchMask =
    IN_CREATE | IN_CLOSE_WRITE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;

void ReleaseWatch(int wd) {
    if (wd < 0) return;
    for (const auto& [hwnd, r] : g_change.by_window)
        if (r.wd == wd) return;
    inotify_rm_watch(g_change.fd, wd);
    g_change.unclosed.erase(wd);
}

void Drop(uint32_t hwnd) {
    auto it = g_change.by_window.find(hwnd);
    if (it == g_change.by_window.end()) return;
    int wd = it->second.wd;
    g_change.by_window.erase(it);
    ReleaseWatch(wd);
}

void Announce(int wd, uint32_t event) {
    std::vector<uint32_t> gone;
    for (const auto& [hwnd, r] : g_change.by_window) {
        if (r.wd != wd || !(r.mask & event)) continue;
        if (WinWindowPid(hwnd) != r.pid) {
            gone.push_back(hwnd);
            continue;
        }
        if (WinHasPosted(hwnd, SHELL_FILECHANGE_MESSAGE)) continue;
        if (DevicePostMessage) DevicePostMessage(hwnd, SHELL_FILECHANGE_MESSAGE, 0, event);
    }
    for (uint32_t hwnd : gone)
        Drop(hwnd);
}

void FolderGone(int wd) {
    for (auto& [hwnd, r] : g_change.by_window)
        if (r.wd == wd) r.wd = -1;
    g_change.unclosed.erase(wd);
}

void OnEvents(int fd) {
    alignas(inotify_event) char buf[65536];
    std::map<uint32_t, int> moved_from; // cookie -> watch, for renames inside one folder
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        for (char* p = buf; p < buf + n;) {
            auto* e = reinterpret_cast<inotify_event*>(p);
            p += sizeof(inotify_event) + e->len;
            std::string name = e->len ? std::string(e->name) : std::string();
            if (e->mask & IN_Q_OVERFLOW) {
                std::set<int> wds;
                for (const auto& [hwnd, r] : g_change.by_window)
                    wds.insert(r.wd);
                for (int wd : wds)
                    Announce(wd, SHCNE_CREATE | SHCNE_DELETE | SHCNE_RENAMEITEM);
                continue;
            }
            if (e->mask & IN_IGNORED) {
                FolderGone(e->wd);
                continue;
            }
            auto& unclosed = g_change.unclosed[e->wd];
            if (e->mask & IN_CREATE) {
                if (e->mask & IN_ISDIR)
                    Announce(e->wd, SHCNE_CREATE);
                else
                    unclosed.insert(name);
            } else if (e->mask & IN_CLOSE_WRITE) {
                if (unclosed.erase(name)) Announce(e->wd, SHCNE_CREATE);
            } else if (e->mask & IN_DELETE) {
                // A file deleted before its writer closed it was never announced.
                if (!unclosed.erase(name)) Announce(e->wd, SHCNE_DELETE);
            } else if (e->mask & IN_MOVED_FROM) {
                unclosed.erase(name);
                moved_from[e->cookie] = e->wd;
            } else if (e->mask & IN_MOVED_TO) {
                auto it = moved_from.find(e->cookie);
                if (it != moved_from.end() && it->second == e->wd) {
                    moved_from.erase(it);
                    Announce(e->wd, SHCNE_RENAMEITEM);
                } else {
                    if (it != moved_from.end()) {
                        Announce(it->second, SHCNE_DELETE);
                        moved_from.erase(it);
                    }
                    Announce(e->wd, SHCNE_CREATE);
                }
            }
        }
    }
    // Moved out of every watched folder.
    for (const auto& [cookie, wd] : moved_from)
        Announce(wd, SHCNE_DELETE);
}

bool EnsureInotify() {
    if (g_change.fd >= 0) return true;
    g_change.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (g_change.fd < 0) {
        DeviceLog("change notification: inotify unavailable: %s", strerror(errno));
        return false;
    }
    DeviceWatchFd(g_change.fd, OnEvents);
    return true;
}

uint32_t OpRegister(DevConn& c, WireReader& in, WireWriter& out) {
    ShellWireChangeRegister r = ShellGetChangeRegister(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    uint32_t error = 0;
    std::string host;
    struct stat st;
    int wd = -1;
    if (r.recursive) {
        error = ERROR_NOT_SUPPORTED;
    } else if (WinWindowPid(r.hwnd) != c.pid || !c.pid) {
        error = ERROR_INVALID_WINDOW_HANDLE;
    } else if (PathResolveUnder(g_device.folder + "/fs", r.folder, false, host) != 0 ||
               stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = ERROR_PATH_NOT_FOUND;
    } else if (!EnsureInotify() ||
               (wd = inotify_add_watch(g_change.fd, host.c_str(), kWatchMask)) < 0) {
        error = ERROR_PATH_NOT_FOUND;
    }
    if (!error) {
        // The same folder again gives the same watch: release the old one only after the
        // new registration holds it.
        auto it = g_change.by_window.find(r.hwnd);
        int old = it != g_change.by_window.end() ? it->second.wd : -1;
        g_change.by_window[r.hwnd] = Registration{c.pid, r.event_mask, wd};
        if (old != wd) ReleaseWatch(old);
    }
    WirePutU32(out, error);
    return LINK_OK;
}

uint32_t OpDeregister(DevConn& c, WireReader& in, WireWriter& out) {
    uint32_t hwnd = WireGetU32(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    auto it = g_change.by_window.find(hwnd);
    if (it == g_change.by_window.end() || it->second.pid != c.pid) {
        WirePutU32(out, ERROR_INVALID_PARAMETER);
        return LINK_OK;
    }
    Drop(hwnd);
    WirePutU32(out, 0);
    return LINK_OK;
}

void ProcessEnded(uint32_t pid) {
    std::vector<uint32_t> ended;
    for (const auto& [hwnd, r] : g_change.by_window)
        if (r.pid == pid) ended.push_back(hwnd);
    for (uint32_t hwnd : ended)
        Drop(hwnd);
}

void Stop(uint32_t) {
    if (g_change.fd >= 0) {
        DeviceUnwatchFd(g_change.fd);
        close(g_change.fd);
    }
    g_change = ChangeNotify{};
}

std::string Status() {
    return "folder-watches " + std::to_string(g_change.by_window.size()) + "\n";
}

DEVICE_HOOK(HOOK_START, 50, Stop);
DEVICE_HOOK(HOOK_STOP, 50, Stop);
DEVICE_HOOK(HOOK_PROCESS_END, 50, ProcessEnded);
DEVICE_OP(OP_SHELL_CHANGE_REGISTER, "shell.change_register", OpRegister);
DEVICE_OP(OP_SHELL_CHANGE_DEREGISTER, "shell.change_deregister", OpDeregister);
DEVICE_STATUS(Status);

} // namespace
