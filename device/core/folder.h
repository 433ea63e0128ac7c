// The device folder on the host: its layout, its creation and installing the suite.
#pragma once

#include <string>

// Creates DIR with profile.ini (from the named profile: default, wm65, qvga, or a
// path), fs/ and run/ when missing. An existing profile is kept. A folder the device
// creates is made private; an existing one that others can enter is refused.
bool FolderPrepare(const std::string& folder, const std::string& profile, std::string& error);
// Puts the built programs (as links) and the theme matching the profile's dpi into
// "\Program Files\Veyra".
bool FolderInstallSuite(const std::string& folder, std::string& error);
// The host path of the install folder.
std::string FolderInstallDir(const std::string& folder);
// Takes the folder for this process until it exits: false with "a phone is already
// running on DIR (pid N)" while another device holds it.
bool FolderLock(const std::string& folder, std::string& error);
