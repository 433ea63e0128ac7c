// device: runs one emulated phone from a device folder.
#include "core/device.h"
#include "core/folder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Runs an emulated phone from its folder, or with --install puts the suite into it and exits. The
// words are read first, then FolderPrepare readies the folder, and there the two ways part. The
// running phone takes the lock, loads and checks its profile into g_device, sets the clock and
// stays in DeviceServe until it ends. A failing step returns 1 and the steps after it are not
// tried.
static void Usage() {
    fprintf(stderr,
            "usage: device DIR [--window] [--booted-ms N] [--profile default|wm65|qvga|FILE]\n"
            "       device DIR --install\n"
            "Runs the phone in DIR (created when new) until SIGTERM or 'devicectl DIR shutdown'.\n"
            "--install puts the built suite into the phone's install folder and exits.\n");
}

int main(int argc, char** argv) {
    std::string folder, profile = "default";
    bool install = false, window = false;
    uint64_t booted_ms = 0;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            Usage();
            return 0;
        } else if (a == "--install") {
            install = true;
        } else if (a == "--window") {
            window = true;
        } else if (a == "--booted-ms" && i + 1 < argc) {
            // The ++i uses up the value, so the next round does not take it for the folder. An
            // option without a value as the last word ends in the usage text.
            booted_ms = strtoull(argv[++i], nullptr, 10);
        } else if (a == "--profile" && i + 1 < argc) {
            profile = argv[++i];
        } else if (!a.empty() && a[0] != '-' && folder.empty()) {
            // Only the first plain word becomes the folder. A second one fails the test for an
            // empty folder and ends in the usage text.
            folder = a;
        } else {
            Usage();
            return 1;
        }
    }
    if (folder.empty()) {
        Usage();
        return 1;
    }
    std::string error;
    if (!FolderPrepare(folder, profile, error)) {
        fprintf(stderr, "device: %s\n", error.c_str());
        return 1;
    }
    // Comes before FolderLock, so the lock of a running phone does not stand in the way of an
    // install.
    if (install) {
        if (!FolderInstallSuite(folder, error)) {
            fprintf(stderr, "device: %s\n", error.c_str());
            return 1;
        }
        printf("installed the suite into %s\n", FolderInstallDir(folder).c_str());
        return 0;
    }
    // Before the clock page, the socket or the registry are touched: they are the
    // running phone's.
    if (!FolderLock(folder, error)) {
        fprintf(stderr, "device: %s\n", error.c_str());
        return 1;
    }
    // The profile is read from the folder and not from the --profile word, which went only to
    // FolderPrepare.
    if (!ProfileLoadFile(folder + "/profile.ini", g_device.profile)) {
        fprintf(stderr, "device: cannot read %s/profile.ini\n", folder.c_str());
        return 1;
    }
    if (!ProfileCheck(g_device.profile, error)) {
        fprintf(stderr, "device: %s\n", error.c_str());
        return 1;
    }
    // Filled in before DeviceServe, because code elsewhere in the device reads g_device as a
    // global.
    g_device.folder = folder;
    g_device.window = window;
    DeviceClockInit(booted_ms);
    return DeviceServe(folder) ? 0 : 1;
}
