#include "core/folder.h"

#include "ipc/profile.h"

#include <filesystem>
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

static const char* const kPrograms[] = {"veyra", "Corvel2", "VeyraSettings", "VeyraC"};

std::string FolderInstallDir(const std::string& folder) {
    return folder + "/fs/Program Files/Veyra";
}

bool FolderPrepare(const std::string& folder, const std::string& profile, std::string& error) {
    std::error_code ec;
    fs::create_directories(folder + "/fs/Program Files", ec);
    fs::create_directories(folder + "/fs/Windows", ec);
    fs::create_directories(folder + "/fs/My Documents/My Pictures", ec);
    fs::create_directories(folder + "/fs/Temp", ec);
    fs::create_directories(folder + "/run", ec);
    if (ec) {
        error = "cannot create " + folder + ": " + ec.message();
        return false;
    }
    // Whoever can reach the socket can talk to every program as the phone would:
    // the folder is its user's alone.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    fs::permissions(folder + "/run", fs::perms::owner_all, fs::perm_options::replace, ec);
    if (ec) {
        error = "cannot make " + folder + " private: " + ec.message();
        return false;
    }
    std::string target = folder + "/profile.ini";
    if (fs::exists(target)) return true;
    std::string source = profile;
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
        fs::remove(link, ec);
        if (fs::exists(built)) fs::create_symlink(built, link, ec);
        if (ec) {
            error = "cannot link " + link.string() + ": " + ec.message();
            return false;
        }
    }
    fs::path theme = fs::path(VEYRA_THEME_DIR) / (p.dpi >= 192 ? "k2" : "k1");
    if (fs::exists(theme)) {
        fs::copy(theme, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing,
                 ec);
        if (ec) {
            error = "cannot copy the theme: " + ec.message();
            return false;
        }
    }
    return true;
}
