// Phone paths and the host folder that holds the phone's file system (DIR/fs).
//
// A phone path is absolute from the phone's root: "\Program Files\Veyra\gfx\knob.png".
// Both '\' and '/' separate components (the phone's own calls accept either; archives
// carry '/'); a path without a leading separator counts from the root too, since the
// phone has no current folder. Empty and "." components vanish and ".." goes up one
// component; a ".." that would climb above the root is refused. Paths the layer hands
// back always use '\'.
//
// Each component matches the host folder's entries without regard to case, as on the
// phone: an exact match wins, else the first case-insensitive one in byte order. A
// component that does not exist yet keeps the case it was given. Links that the host put
// into fs/ (the installed programs are links to the build) are followed; a program of the
// phone cannot make one.
#pragma once

#include "base/types.h"

#include <string>
#include <string_view>
#include <vector>

// The host folder of the phone's root: LinkDeviceFolder() + "/fs"; empty without one.
std::string PhoneFsRoot();

// Splits a phone path into its components after "." and ".." are applied. Fails with
// ERROR_ACCESS_DENIED for a ".." above the root and ERROR_INVALID_NAME for a component
// with a character no phone file name may hold (< > : " | ? * and control characters).
bool PhonePathSplit(std::u16string_view phone, std::vector<std::u16string>& parts, DWORD& error);

// Resolves phone under the host folder root. Every folder on the way must exist
// (else ERROR_PATH_NOT_FOUND). The last component must exist unless for_create is set
// (else ERROR_FILE_NOT_FOUND); with for_create a missing one keeps the given case.
// exists tells whether the result names an existing entry. Returns ERROR_SUCCESS or the
// error; host is set only on success.
DWORD PathResolveUnder(const std::string& root, std::u16string_view phone, bool for_create,
                       std::string& host, bool* exists = nullptr);

// The resolver the other areas use: phone path to host path under this program's phone,
// with SetLastError on failure. Without a phone folder it fails with ERROR_PATH_NOT_FOUND.
bool PhonePathToHost(LPCWSTR phone, std::string& host, bool for_create);

// The reverse: a host path inside root (after resolving links of root itself) to the
// phone path ("\" for the root). False for a host path outside root.
bool HostPathToPhoneUnder(const std::string& root, const std::string& host, std::u16string& phone);
bool HostPathToPhone(const std::string& host, std::u16string& phone);

// Case-insensitive equality of two names, as the phone compares file names.
bool PhoneNameEquals(std::u16string_view a, std::u16string_view b);
