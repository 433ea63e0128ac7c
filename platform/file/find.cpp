// Folder searches: a search reads the matching entries once, sorted, and hands them out.
#include "file/find.h"

#include "base/errors.h"
#include "file/file_internal.h"
#include "file/local_table.h"
#include "file/path_map.h"
#include "text/utf.h"
#include "text/wcase.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace {

// A snapshot of the matches: later changes in the folder do not show in a running search. next is
// the index of the entry to hand out next.
struct Search {
    std::vector<WIN32_FIND_DATAW> entries;
    size_t next = 0;
};

LocalTable<Search>& Searches() {
    // Never destroyed: programs close handles from the destructors of their globals.
    static LocalTable<Search>& table = *new LocalTable<Search>(LOCAL_RANGE_FINDS);
    return table;
}

bool IsSeparator(WCHAR c) {
    return c == u'\\' || c == u'/';
}

bool HasWildcards(std::u16string_view s) {
    return s.find_first_of(u"*?") != std::u16string_view::npos;
}

// Glob match with one step back to the last star: linear in practice, never exponential.
bool MatchFrom(const WCHAR* p, const WCHAR* n) {
    // star is the pattern just after the last star, resume the place in the name where that star's
    // run currently ends. On a mismatch the star takes one more character and the match restarts
    // there. "*ab" on "aab": 'a' fits, 'b' fails on the second 'a', the star takes the first 'a',
    // and "ab" then fits the rest.
    const WCHAR* star = nullptr;
    const WCHAR* resume = nullptr;
    while (*n) {
        if (*p == u'*') {
            star = ++p;
            resume = n;
        } else if (*p && (*p == u'?' || towlower(*p) == towlower(*n))) {
            p++;
            n++;
        } else if (star) {
            p = star;
            n = ++resume;
        } else {
            return false;
        }
    }
    // The name is used up; stars left in the pattern match nothing, while any other character left
    // means no match.
    while (*p == u'*')
        p++;
    return !*p;
}

bool Entry(const std::string& host, const std::string& name, WIN32_FIND_DATAW& out) {
    struct stat st;
    // A link whose target is missing fails stat but not lstat, so it is still listed, with the
    // link's own data.
    if (stat(host.c_str(), &st) != 0 && lstat(host.c_str(), &st) != 0) return false;
    out = WIN32_FIND_DATAW{};
    out.dwFileAttributes = FileAttributesOf(host, st);
    // stat carries no creation time, so the last write time fills that field.
    out.ftCreationTime = FileTimeFromTimespec(st.st_mtim);
    out.ftLastAccessTime = FileTimeFromTimespec(st.st_atim);
    out.ftLastWriteTime = FileTimeFromTimespec(st.st_mtim);
    if (!S_ISDIR(st.st_mode)) {
        out.nFileSizeHigh = (DWORD)((uint64_t)st.st_size >> 32);
        out.nFileSizeLow = (DWORD)((uint64_t)st.st_size & 0xFFFFFFFFu);
    }
    out.dwOID = (DWORD)st.st_ino;
    std::u16string wide = Utf8ToUtf16(name);
    // A longer name is cut to MAX_PATH - 1 units to leave room for the terminator.
    size_t n = std::min(wide.size(), (size_t)MAX_PATH - 1);
    std::copy(wide.begin(), wide.begin() + (long)n, out.cFileName);
    out.cFileName[n] = 0;
    return true;
}

std::u16string SortKey(const WCHAR* name) {
    std::u16string k;
    for (; *name; name++)
        k += (char16_t)towlower(*name);
    return k;
}

HANDLE Fail(DWORD error) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

} // namespace

bool PhoneWildcardMatch(const WCHAR* pattern, const WCHAR* name) {
    if (!pattern || !name) return false;
    if (MatchFrom(pattern, name)) return true;
    // "X.*" matches what "X" matches: a name without an extension.
    std::u16string p = pattern;
    // "*.*" becomes "*" and so finds "README"; "a.*" becomes "a" and finds "a" but not "ab". Names
    // with a dot were already judged by the full pattern.
    if (p.size() >= 2 && p.compare(p.size() - 2, 2, u".*") == 0) {
        p.resize(p.size() - 2);
        if (std::u16string_view(name).find(u'.') == std::u16string_view::npos)
            return MatchFrom((const WCHAR*)p.c_str(), name);
    }
    return false;
}

HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData) {
    if (!lpFileName || !lpFindFileData) return Fail(ERROR_INVALID_PARAMETER);
    std::u16string path = lpFileName;
    size_t cut = path.size();
    // cut ends up just after the last separator: "\Docs\*.txt" gives 6, with "*.txt" as the last
    // part. Without a separator it is 0 and the whole path is the last part.
    while (cut > 0 && !IsSeparator(path[cut - 1]))
        cut--;
    std::u16string last = path.substr(cut);
    if (last.empty()) return Fail(ERROR_FILE_NOT_FOUND);
    std::string root = PhoneFsRoot();
    Search search;
    if (!HasWildcards(last)) {
        std::string host;
        DWORD error = PathResolveUnder(root, path, false, host);
        if (error != ERROR_SUCCESS) return Fail(error);
        std::u16string phone;
        // The root has no name of its own to report, so a search for it finds nothing.
        if (!HostPathToPhoneUnder(root, host, phone) || phone == u"\\")
            return Fail(ERROR_FILE_NOT_FOUND);
        WIN32_FIND_DATAW e;
        // The reported name comes from the host path, not from the caller's spelling.
        if (!Entry(host, host.substr(host.rfind('/') + 1), e)) return Fail(ERROR_FILE_NOT_FOUND);
        search.entries.push_back(e);
    } else {
        for (char16_t c : last)
            if (c < 0x20 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|')
                return Fail(ERROR_INVALID_NAME);
        std::string folder;
        DWORD error =
            PathResolveUnder(root, std::u16string_view(path).substr(0, cut), false, folder);
        // Whatever stops the folder from resolving, a wildcard search reports it as a missing
        // path.
        if (error != ERROR_SUCCESS) return Fail(ERROR_PATH_NOT_FOUND);
        DIR* d = opendir(folder.c_str());
        if (!d) return Fail(ERROR_PATH_NOT_FOUND);
        while (dirent* de = readdir(d)) {
            std::string name = de->d_name;
            if (name == "." || name == "..") continue;
            std::u16string wide = Utf8ToUtf16(name);
            if (!PhoneWildcardMatch((const WCHAR*)last.c_str(), (const WCHAR*)wide.c_str()))
                continue;
            WIN32_FIND_DATAW e;
            // An entry that vanished since readdir returned it fails in Entry and is left out.
            if (Entry(folder + "/" + name, name, e)) search.entries.push_back(e);
        }
        closedir(d);
        // The host returns entries in no fixed order. They are sorted without regard to case;
        // names equal that way are ordered by their exact units, so "A" comes before "a".
        std::sort(search.entries.begin(), search.entries.end(),
                  [](const WIN32_FIND_DATAW& a, const WIN32_FIND_DATAW& b) {
                      std::u16string ka = SortKey(a.cFileName), kb = SortKey(b.cFileName);
                      if (ka != kb) return ka < kb;
                      return std::u16string(a.cFileName) < std::u16string(b.cFileName);
                  });
        // An empty search never gets a handle, so entries[0] below exists in both branches.
        if (search.entries.empty()) return Fail(ERROR_FILE_NOT_FOUND);
    }
    *lpFindFileData = search.entries[0];
    // Entry 0 has just been handed out. It had to be copied before the search is moved into the
    // table, which leaves the local one without its entries.
    search.next = 1;
    auto& t = Searches();
    std::lock_guard<std::mutex> lock(t.lock);
    HANDLE h = LocalTableAddLocked(t, std::move(search));
    SetLastError(ERROR_SUCCESS);
    return h;
}

BOOL FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData) {
    auto& t = Searches();
    // The lock is held to the end, since s points into the table and next is advanced through it;
    // a FindClose on another thread would otherwise free the search in use.
    std::lock_guard<std::mutex> lock(t.lock);
    Search* s = LocalTableFindLocked(t, hFindFile);
    if (!s) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!lpFindFileData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // next stays at the end, so further calls keep answering ERROR_NO_MORE_FILES until the handle
    // is closed.
    if (s->next >= s->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *lpFindFileData = s->entries[s->next++];
    return TRUE;
}

BOOL FindClose(HANDLE hFindFile) {
    auto& t = Searches();
    std::lock_guard<std::mutex> lock(t.lock);
    // Erasing the item frees its entries. A second close of the same handle erases nothing and
    // fails.
    if (t.items.erase(hFindFile) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
