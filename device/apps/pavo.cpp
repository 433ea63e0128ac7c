// The music player "Pavo": a simulated program that publishes its track and state
// under HKCU Software\Kestrin\Pavo and takes its commands through WM_COMMAND. While it
// plays it keeps the phone up, as a real player does.
#include "apps/apps.h"

#include "core/device.h"
#include "file/path_map.h"
#include "power/power_device.h"
#include "processes/processes.h"
#include "registry/registry_store.h"
#include "text/utf.h"
#include "window/message.h"

#include <algorithm>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Holds a playlist, a status and a volume in g_player and mirrors them into the registry; no audio
// is involved, so "playing" is only a status. Two ways in change that state: window messages,
// handled by PavoProc, and the pavo command, handled by CmdPavo. Both change g_player first and
// then call Publish, so registry readers see the new values. The order of use is install, start,
// load, play: load needs the running program, and play needs a loaded title.
constexpr char16_t kKey[] = u"HKCU\\Software\\Kestrin\\Pavo";
constexpr char16_t kFile[] = u"\\Program Files\\Pavo\\pavo.exe";
constexpr uint32_t kPlaying = 0, kPaused = 1, kStopped = 2;
constexpr uint64_t kKeepUpMs = 1000;

enum : uint64_t {
    CMD_PLAY_PAUSE = 301,
    CMD_NEXT = 302,
    CMD_PREVIOUS = 303,
    CMD_VOLUME = 304,
};

struct Player {
    std::vector<std::string> titles;
    // Index into titles, valid whenever titles is not empty: Load sets it to 0 and Step wraps it.
    size_t track = 0;
    std::string artist, album, art;
    uint32_t status = kStopped;
    uint32_t volume = 50;
    // Number of the current KeepUp chain. Raising it makes a callback that is already scheduled
    // stop at its next run, since such a callback cannot be withdrawn here.
    uint64_t keep_up_generation = 0;
} g_player;

uint32_t RunningPid() {
    return AppFind("pavo.exe");
}

void Publish() {
    const Player& p = g_player;
    // With nothing loaded there is no element to index, so an empty title is published.
    std::string title = p.titles.empty() ? "" : p.titles[p.track];
    RegStoreSetString(kKey, u"CurrentTitle", Utf8ToUtf16(title));
    RegStoreSetString(kKey, u"CurrentArtist", Utf8ToUtf16(p.artist));
    RegStoreSetString(kKey, u"CurrentAlbumName", Utf8ToUtf16(p.album));
    RegStoreSetString(kKey, u"CurrentAlbum", Utf8ToUtf16(p.art));
    RegStoreSetDword(kKey, u"Status", p.status);
    RegStoreSetDword(kKey, u"MusicVolume", p.volume);
}

// While playing, the suspend countdown restarts every second of phone time.
void KeepUp(uint64_t generation) {
    // Any one of these ends the chain: a newer SetStatus call, a status other than playing, or the
    // program being gone.
    if (generation != g_player.keep_up_generation || g_player.status != kPlaying || !RunningPid())
        return;
    PowerIdleTimerReset();
    DeviceSchedule(DeviceTick() + kKeepUpMs, [generation] { KeepUp(generation); });
}

// The generation goes up on every call, even for an unchanged status. A second play therefore
// starts a new chain and the old one dies at its next callback, instead of two running side by
// side.
void SetStatus(uint32_t status) {
    g_player.status = status;
    uint64_t generation = ++g_player.keep_up_generation;
    Publish();
    if (status == kPlaying) KeepUp(generation);
}

void TogglePlay() {
    if (g_player.titles.empty()) return;
    SetStatus(g_player.status == kPlaying ? kPaused : kPlaying);
}

void Step(int by) {
    size_t n = g_player.titles.size();
    if (n == 0) return;
    // Only the sign of by counts. Going back adds n - 1 rather than subtracting 1, because size_t
    // cannot go below zero. With 3 titles, back from track 0 gives (0 + 3 + 2) % 3 = 2, and
    // forward from track 2 gives (2 + 3 + 1) % 3 = 0.
    g_player.track = (g_player.track + n + (size_t)(by < 0 ? n - 1 : 1)) % n;
    Publish();
}

int64_t PavoProc(uint32_t hwnd, uint32_t msg, uint64_t wparam, int64_t lparam) {
    if (msg == WM_COMMAND) {
        // The low word of WM_COMMAND's wparam is the command id; the high word can carry a
        // notification code, so it is masked off.
        switch (wparam & 0xFFFF) {
        case CMD_PLAY_PAUSE:
            TogglePlay();
            break;
        case CMD_NEXT:
            Step(1);
            break;
        case CMD_PREVIOUS:
            Step(-1);
            break;
        case CMD_VOLUME:
            // Clamped while still signed: -5 becomes 0 and 250 becomes 100. Narrowing first would
            // turn -5 into a huge value and so into full volume.
            g_player.volume = (uint32_t)std::clamp<int64_t>(lparam, 0, 100);
            Publish();
            break;
        default:
            break; // the volume bar's end and the seek steps: only recorded
        }
        return 0;
    }
    if (msg == WM_CLOSE) {
        if (uint32_t pid = WinWindowPid(hwnd)) AppClose(pid);
        return 0;
    }
    return SysWindowDefProc(hwnd, msg, wparam, lparam);
}

// Takes up the volume left in the registry by an earlier run; a missing value or one above 100
// leaves the current volume. Playback does not resume: a start is always in the stopped state.
void Started(uint32_t, uint32_t) {
    uint32_t volume = 0;
    if (RegStoreGetDword(kKey, u"MusicVolume", &volume) && volume <= 100) g_player.volume = volume;
    g_player.status = kStopped;
    Publish();
}

// Raises the generation so that a pending KeepUp cannot carry on into a quick restart. Only Status
// is rewritten, so the last title, artist and volume stay readable in the registry.
void Ended(uint32_t) {
    g_player.keep_up_generation++;
    g_player.status = kStopped;
    RegStoreSetDword(kKey, u"Status", kStopped);
}

const AppKind kPavo = [] {
    AppKind k;
    k.exe = "pavo.exe";
    k.cls = u"Pavo";
    k.title = u"Pavo";
    k.proc = PavoProc;
    k.folder = "\\Program Files\\Pavo";
    k.started_by_path = true;
    k.started = Started;
    k.ended = Ended;
    return k;
}();
DEVICE_APP(kPavo);

void Reset(uint32_t) {
    g_player = Player{};
}
DEVICE_HOOK(HOOK_START, 5, Reset);

// Returns whether the phone path could be resolved to a host path; whether the file is there comes
// separately in exists, so callers need both.
bool HostFile(std::string& host, bool& exists) {
    return PathResolveUnder(g_device.folder + "/fs", kFile, true, host, &exists) == 0;
}

bool Installed() {
    std::string host;
    bool exists = false;
    return HostFile(host, exists) && exists;
}

// Can be repeated: folders and a program file that exist are left alone. The folders are made one
// level at a time because mkdir does not create parents. The results of mkdir and of the write are
// not looked at; the Installed check at the end catches a file that did not appear.
bool Install(std::string& out) {
    std::string root = g_device.folder + "/fs";
    std::string folder;
    bool exists = false;
    if (PathResolveUnder(root, u"\\Program Files", true, folder, &exists) != 0) return false;
    if (!exists) mkdir(folder.c_str(), 0755);
    if (PathResolveUnder(root, u"\\Program Files\\Pavo", true, folder, &exists) != 0) return false;
    if (!exists) mkdir(folder.c_str(), 0755);
    std::string host;
    if (!HostFile(host, exists)) return false;
    if (!exists) std::ofstream(host, std::ios::binary) << kPhoneFilePlaceholder;
    if (!Installed()) {
        out = "could not install the player";
        return false;
    }
    return true;
}

std::string Report() {
    const Player& p = g_player;
    static const char* const kStatus[] = {"playing", "paused", "stopped"};
    std::string out;
    out += std::string("installed ") + (Installed() ? "1" : "0") + "\n";
    out += std::string("running ") + (RunningPid() ? "1" : "0") + "\n";
    // The names stand in the order of kPlaying, kPaused and kStopped, so a change to those
    // constants must be matched here.
    out += std::string("status ") + kStatus[std::min<uint32_t>(p.status, 2)] + "\n";
    out += "title " + (p.titles.empty() ? std::string("-") : p.titles[p.track]) + "\n";
    // Counted from 1 for people: index 0 of 3 titles prints 1/3, and an empty list prints 0/0.
    out += "track " + std::to_string(p.titles.empty() ? 0 : p.track + 1) + "/" +
           std::to_string(p.titles.size()) + "\n";
    out += "artist " + (p.artist.empty() ? std::string("-") : p.artist) + "\n";
    out += "album " + (p.album.empty() ? std::string("-") : p.album) + "\n";
    out += "art " + (p.art.empty() ? std::string("-") : p.art) + "\n";
    out += "volume " + std::to_string(p.volume) + "\n";
    return out;
}

int Load(const std::vector<std::string>& args, std::string& out) {
    // Works on a copy, so a bad argument leaves the player as it was. The copy also carries over
    // volume, status and generation, so loading during playback keeps playing and its KeepUp chain
    // goes on.
    Player next = g_player;
    next.titles.clear();
    next.artist.clear();
    next.album.clear();
    next.art.clear();
    for (size_t i = 1; i < args.size(); i++) {
        const std::string& a = args[i];
        // An option that comes last has no value, falls to the next branch and is refused. For
        // example, load A --artist B C gives the titles A and C by artist B.
        if ((a == "--artist" || a == "--album" || a == "--art") && i + 1 < args.size()) {
            (a == "--artist" ? next.artist : a == "--album" ? next.album : next.art) = args[++i];
        } else if (a.rfind("--", 0) == 0) {
            return 2;
        } else {
            next.titles.push_back(a);
        }
    }
    if (next.titles.empty()) return 2;
    if (!RunningPid()) {
        out = "the player does not run";
        return 1;
    }
    next.track = 0;
    g_player = next;
    Publish();
    return 0;
}

int CmdPavo(const std::vector<std::string>& args, std::string& out) {
    if (args.empty()) {
        out = Report();
        return 0;
    }
    const std::string& a = args[0];
    if (a == "load") return Load(args, out);
    if (args.size() == 1 && a == "install") return Install(out) ? 0 : 1;
    if (args.size() == 1 && a == "uninstall") {
        if (uint32_t pid = RunningPid()) AppClose(pid);
        std::string host;
        bool exists = false;
        if (HostFile(host, exists) && exists) unlink(host.c_str());
        return 0;
    }
    if (args.size() == 1 && a == "start") {
        if (!Installed()) {
            out = "the player is not installed (pavo install)";
            return 1;
        }
        return AppStartedByShell(kFile, u"") ? 0 : 1;
    }
    uint32_t pid = RunningPid();
    if (!pid && (a == "close" || a == "play" || a == "pause" || a == "volume")) {
        out = "the player does not run";
        return 1;
    }
    uint32_t hwnd = AppMainWindow(pid);
    if (args.size() == 1 && a == "close") {
        // Goes through PavoProc's WM_CLOSE branch, which calls AppClose.
        WinDevicePost(hwnd, WM_CLOSE, 0, 0); // as its close button
        return 0;
    }
    if (args.size() == 1 && (a == "play" || a == "pause")) {
        if (g_player.titles.empty()) {
            out = "no track is loaded (pavo load TITLE)";
            return 1;
        }
        SetStatus(a == "play" ? kPlaying : kPaused);
        return 0;
    }
    if (args.size() == 2 && a == "volume") {
        char* end = nullptr;
        long v = strtol(args[1].c_str(), &end, 10);
        // The empty text needs its own test, since strtol leaves end at the terminator and returns
        // 0 for it. *end refuses trailing characters such as "50x".
        if (args[1].empty() || *end || v < 0 || v > 100) {
            out = "the volume is 0 to 100";
            return 1;
        }
        g_player.volume = (uint32_t)v;
        Publish();
        return 0;
    }
    return 2;
}

DEVICE_APP_COMMAND("pavo", CmdPavo);

} // namespace
