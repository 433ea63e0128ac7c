/*
 * Prepares the host folder that a phone lives in. FolderPrepare builds the tree and puts a
 * profile.ini in it, FolderInstallSuite reads that profile back and fills the install directory,
 * and FolderLock claims the folder through a file under run/. FolderPrepare has to come first,
 * since the other two need profile.ini and run/ to exist. All three report failure by returning
 * false with a message in error, and what they had created by then stays in place.
 */
#include "core/folder.h"

#include "ipc/profile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <system_error>

namespace fs = std::filesystem;

#ifndef VEYRA_SOURCE_DIR
#define VEYRA_SOURCE_DIR "."
#endif
#ifndef VEYRA_BIN_DIR
#define VEYRA_BIN_DIR "."
#endif
#ifndef VEYRA_THEME_DIR
#define VEYRA_THEME_DIR "."
#endif

// File names looked up in VEYRA_BIN_DIR. Each is linked with .exe added, so veyra appears on the
// phone as veyra.exe.
static const char* const kPrograms[] = {"veyra", "Corvel2", "VeyraSettings", "VeyraC"};

std::string FolderInstallDir(const std::string& folder) {
    return folder + "/fs/Program Files/Veyra";
}

bool FolderPrepare(const std::string& folder, const std::string& profile, std::string& error) {
    std::error_code ec;
    // Whoever can reach the socket can talk to every program as the phone would: the
    // folder must be its user's alone. One the device makes is; one it is given is
    // checked, never changed (it may be shared with others on purpose).
    struct stat st;
    if (stat(folder.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) {
            error = folder + " is not a folder";
            return false;
        }
        // On a directory the x bit is what lets a user reach the names inside, so only that bit
        // counts for group and others: 0755 is refused, 0744 passes.
        if (st.st_mode & (S_IXGRP | S_IXOTH)) {
            char mode[8];
            snprintf(mode, sizeof mode, "%04o", (unsigned)(st.st_mode & 07777));
            error = folder + " can be entered by other users (mode " + mode +
                    "): use a folder of your own (chmod 700) or a new one";
            return false;
        }
    } else {
        // mkdir makes one level only, so missing parents come first. If they cannot be made, the
        // mkdir below fails and reports it.
        fs::path parent = fs::path(folder).parent_path();
        if (!parent.empty()) fs::create_directories(parent, ec);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            error = "cannot create " + folder + ": " + strerror(errno);
            return false;
        }
    }
    if (mkdir((folder + "/run").c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot create " + folder + "/run: " + strerror(errno);
        return false;
    }
    fs::create_directories(folder + "/fs/Program Files", ec);
    fs::create_directories(folder + "/fs/Windows", ec);
    fs::create_directories(folder + "/fs/My Documents/My Pictures", ec);
    fs::create_directories(folder + "/fs/Temp", ec);
    if (ec) {
        error = "cannot create " + folder + ": " + ec.message();
        return false;
    }
    std::string target = folder + "/profile.ini";
    // The profile argument matters only while there is no profile.ini: a later call with another
    // name succeeds and changes nothing in it.
    if (fs::exists(target)) return true;
    std::string source = profile;
    // A bare name such as qvga becomes VEYRA_SOURCE_DIR/device/profiles/qvga.ini. Anything with a
    // slash or .ini in it is taken as a path as it stands.
    if (source.find('/') == std::string::npos && source.find(".ini") == std::string::npos)
        source = std::string(VEYRA_SOURCE_DIR) + "/device/profiles/" + profile + ".ini";
    if (!fs::copy_file(source, target, ec)) {
        error = "cannot use the profile " + source + ": " + ec.message();
        return false;
    }
    return true;
}

bool FolderInstallSuite(const std::string& folder, std::string& error) {
    PhoneProfile p;
    if (!ProfileLoadFile(folder + "/profile.ini", p)) {
        error = "no profile.ini in " + folder;
        return false;
    }
    std::string dir = FolderInstallDir(folder);
    std::error_code ec;
    fs::create_directories(dir, ec);
    for (const char* name : kPrograms) {
        fs::path built = fs::path(VEYRA_BIN_DIR) / name;
        fs::path link = fs::path(dir) / (std::string(name) + ".exe");
        // create_symlink fails on a name that exists, so the old link goes first. This also drops
        // the link of a program that is no longer built. Removing a missing name is not an error.
        fs::remove(link, ec);
        if (fs::exists(built)) fs::create_symlink(built, link, ec);
        if (ec) {
            error = "cannot link " + link.string() + ": " + ec.message();
            return false;
        }
    }
    // The choice flips at exactly 192 dpi: 191 takes k1, 192 takes k2.
    fs::path theme = fs::path(VEYRA_THEME_DIR) / (p.dpi >= 192 ? "k2" : "k1");
    if (fs::exists(theme)) {
        // Files of the same name are replaced, but files that only an earlier copy brought stay in
        // dir.
        fs::copy(theme, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing,
                 ec);
        if (ec) {
            error = "cannot copy the theme: " + ec.message();
            return false;
        }
    }
    // The language pack, so that the Language page has languages on a fresh phone.
    fs::path pack = fs::path(VEYRA_THEME_DIR) / "VeyraLanguagePack.zip";
    if (fs::exists(pack)) {
        fs::copy_file(pack, fs::path(dir) / "VeyraLanguagePack.zip",
                      fs::copy_options::overwrite_existing, ec);
        if (ec) {
            error = "cannot copy the language pack: " + ec.message();
            return false;
        }
    }
    // The lock screen's Start-menu shortcut.
    fs::path menu = fs::path(folder) / "fs/Windows/Start Menu/Programs/veyra";
    fs::create_directories(menu, ec);
    std::ofstream(menu / "veyra.lnk", std::ios::binary) << "#\"\\Program Files\\Veyra\\veyra.exe\"";
    return true;
}

bool FolderLock(const std::string& folder, std::string& error) {
    std::string path = folder + "/run/device.lock";
    // An flock belongs to the open file description, so a child that inherited this descriptor
    // would keep the folder locked after the device is gone. O_CLOEXEC prevents that for programs
    // it executes.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot open " + path + ": " + strerror(errno);
        return false;
    }
    // The lock goes with the process: a device that died leaves a file anyone may take.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved at once, because pread and close may overwrite errno.
        int why = errno;
        // Zeroed, and read one byte short, so strtol finds a terminator. An empty file, as when
        // the holder has not written its pid yet, gives pid 0.
        char buf[32] = {};
        ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
        long pid = n > 0 ? strtol(buf, nullptr, 10) : 0;
        close(fd);
        if (why != EWOULDBLOCK) {
            error = "cannot lock " + path + ": " + strerror(why);
            return false;
        }
        error = "a phone is already running on " + folder + " (pid " + std::to_string(pid) + ")";
        return false;
    }
    std::string pid = std::to_string(getpid()) + "\n";
    // The file is emptied only once the lock is held. Truncating in open would let a process that
    // loses the race wipe the holder's pid.
    if (ftruncate(fd, 0) != 0 || pwrite(fd, pid.data(), pid.size(), 0) != (ssize_t)pid.size()) {
        error = "cannot write " + path + ": " + strerror(errno);
        close(fd);
        return false;
    }
    // Held open until the device exits.
    return true;
}
