/*
 * Answers folder numbers from one fixed table of phone paths. A lookup gives the table's own
 * string or null, and the copying call builds on that lookup and can first create the folder level
 * by level. The creation loop relies on the form of the table's paths: each starts with a
 * backslash and none ends with one.
 */
#include "file/folders.h"

#include "base/errors.h"
#include "file/files.h"

#include <string>

namespace {

struct SpecialFolder {
    int csidl;
    const char16_t* path;
};

constexpr SpecialFolder kFolders[] = {
    {CSIDL_PROGRAMS, u"\\Windows\\Start Menu\\Programs"},
    {CSIDL_PERSONAL, u"\\My Documents"},
    {CSIDL_FAVORITES, u"\\Windows\\Favorites"},
    {CSIDL_STARTUP, u"\\Windows\\StartUp"},
    {CSIDL_RECENT, u"\\Windows\\Recent"},
    {CSIDL_STARTMENU, u"\\Windows\\Start Menu"},
    {CSIDL_MYMUSIC, u"\\My Documents\\My Music"},
    {CSIDL_MYVIDEO, u"\\My Documents\\My Videos"},
    {CSIDL_DESKTOPDIRECTORY, u"\\Windows\\Desktop"},
    {CSIDL_FONTS, u"\\Windows\\Fonts"},
    {CSIDL_APPDATA, u"\\Application Data"},
    {CSIDL_WINDOWS, u"\\Windows"},
    {CSIDL_PROGRAM_FILES, u"\\Program Files"},
    {CSIDL_MYPICTURES, u"\\My Documents\\My Pictures"},
};

} // namespace

LPCWSTR PhoneSpecialFolder(int nFolder) {
    for (auto& f : kFolders)
        if (f.csidl == nFolder) return (LPCWSTR)f.path;
    return nullptr;
}

BOOL SHGetSpecialFolderPath(HWND, LPWSTR lpszPath, int nFolder, BOOL fCreate) {
    LPCWSTR path = PhoneSpecialFolder(nFolder);
    if (!path || !lpszPath) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string p = path;
    if (fCreate) {
        // Starts at 1 to step over the leading backslash and includes p.size() so that the whole
        // path is a part too. \Windows\Start Menu gives \Windows, then \Windows\Start Menu, so a
        // parent exists before its child.
        for (size_t i = 1; i <= p.size(); i++) {
            if (i < p.size() && p[i] != u'\\') continue;
            std::u16string part = p.substr(0, i);
            if (GetFileAttributesW((LPCWSTR)part.c_str()) == INVALID_FILE_ATTRIBUTES &&
                !CreateDirectoryW((LPCWSTR)part.c_str(), nullptr))
                return FALSE;
        }
    }
    // copy writes no terminator, so the next line adds it; the caller's buffer needs room for
    // p.size() + 1 characters.
    p.copy((char16_t*)lpszPath, p.size());
    lpszPath[p.size()] = 0;
    return TRUE;
}
