/*
 * Translates phone paths to host paths and back. Going to the host, a path is first split into
 * cleaned components, which are then matched one by one against the folders on disk, so the result
 * carries the spelling found there. Coming back, the root is cut off and the rest passes through
 * the same splitter, so a host name with a character that phone names forbid has no phone path.
 */
#include "file/path_map.h"

#include "base/errors.h"
#include "ipc/link.h"
#include "text/utf.h"
#include "text/wcase.h"

#include <dirent.h>
#include <sys/stat.h>

namespace {

bool IsSeparator(char16_t c) {
    return c == u'\\' || c == u'/';
}

bool IsBadNameChar(char16_t c) {
    return c < 0x20 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|' || c == u'?' ||
           c == u'*';
}

bool IsDirectory(const std::string& host) {
    struct stat st;
    return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entry of folder whose name matches name, exact first, else case-insensitive
// (the smallest such name in byte order, so the choice is stable).
bool FindEntry(const std::string& folder, const std::string& name, std::string& found) {
    struct stat st;
    // lstat does not follow links, so a link whose target is gone still counts as an entry. An
    // exact hit also saves reading the folder.
    if (lstat((folder + "/" + name).c_str(), &st) == 0) {
        found = name;
        return true;
    }
    DIR* d = opendir(folder.c_str());
    if (!d) return false;
    std::u16string wanted = Utf8ToUtf16(name);
    bool any = false;
    while (dirent* e = readdir(d)) {
        std::string entry = e->d_name;
        if (entry == "." || entry == "..") continue;
        if (!PhoneNameEquals(Utf8ToUtf16(entry), wanted)) continue;
        // readdir gives no fixed order, so the scan runs to the end and keeps the smallest match:
        // for "file" it prefers "FILE" to "File".
        if (!any || entry < found) found = entry;
        any = true;
    }
    closedir(d);
    return any;
}

} // namespace

bool PhoneNameEquals(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (towlower((WCHAR)a[i]) != towlower((WCHAR)b[i])) return false;
    return true;
}

std::string PhoneFsRoot() {
    std::string folder = LinkDeviceFolder();
    // An empty folder must stay empty; adding "/fs" would point at the host's own root folder.
    return folder.empty() ? std::string() : folder + "/fs";
}

bool PhonePathSplit(std::u16string_view phone, std::vector<std::u16string>& parts, DWORD& error) {
    parts.clear();
    size_t i = 0;
    // A trailing separator gives one last empty part, which is skipped: "\a\..\b\" ends as just
    // "b".
    while (i <= phone.size()) {
        size_t j = i;
        while (j < phone.size() && !IsSeparator(phone[j]))
            j++;
        std::u16string_view part = phone.substr(i, j - i);
        i = j + 1;
        if (part.empty() || part == u".") continue;
        if (part == u"..") {
            if (parts.empty()) {
                error = ERROR_ACCESS_DENIED;
                return false;
            }
            // This works on the text alone, so "\none\..\a" resolves even when "none" does not
            // exist.
            parts.pop_back();
            continue;
        }
        for (char16_t c : part)
            if (IsBadNameChar(c)) {
                error = ERROR_INVALID_NAME;
                return false;
            }
        parts.emplace_back(part);
    }
    return true;
}

DWORD PathResolveUnder(const std::string& root, std::u16string_view phone, bool for_create,
                       std::string& host, bool* exists) {
    if (root.empty()) return ERROR_PATH_NOT_FOUND;
    std::vector<std::u16string> parts;
    DWORD error = ERROR_SUCCESS;
    if (!PhonePathSplit(phone, parts, error)) return error;
    std::string at = root;
    for (size_t k = 0; k < parts.size(); k++) {
        bool last = k + 1 == parts.size();
        std::string name = Utf16ToUtf8(parts[k]), found;
        // Tested before the lookup, so a file used as a folder gives ERROR_PATH_NOT_FOUND even for
        // the last component.
        if (!IsDirectory(at)) return ERROR_PATH_NOT_FOUND;
        if (FindEntry(at, name, found)) {
            at += "/" + found;
            continue;
        }
        if (!last) return ERROR_PATH_NOT_FOUND;
        if (!for_create) return ERROR_FILE_NOT_FOUND;
        host = at + "/" + name;
        if (exists) *exists = false;
        return ERROR_SUCCESS;
    }
    // A path without components, such as "\", arrives here at once and gives root itself, reported
    // as existing without a look at the disk.
    host = at;
    if (exists) *exists = true;
    return ERROR_SUCCESS;
}

bool PhonePathToHost(LPCWSTR phone, std::string& host, bool for_create) {
    if (!phone) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    DWORD error = PathResolveUnder(PhoneFsRoot(), phone, for_create, host);
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return false;
    }
    return true;
}

bool HostPathToPhoneUnder(const std::string& root, const std::string& host, std::u16string& phone) {
    std::string base = root;
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    if (host.compare(0, base.size(), base) != 0) return false;
    // The prefix must end at a component boundary, else "/x/fs2/a" would pass as lying inside
    // "/x/fs".
    if (host.size() > base.size() && host[base.size()] != '/') return false;
    std::string rest = host.substr(base.size());
    std::vector<std::u16string> parts;
    DWORD error = 0;
    if (!PhonePathSplit(Utf8ToUtf16(rest), parts, error)) return false;
    phone.clear();
    for (auto& p : parts)
        phone += u"\\" + p;
    if (phone.empty()) phone.assign(1, u'\\'); // (assigning the literal trips a false -Wrestrict)
    return true;
}

bool HostPathToPhone(const std::string& host, std::u16string& phone) {
    std::string root = PhoneFsRoot();
    return !root.empty() && HostPathToPhoneUnder(root, host, phone);
}
