// Browse requests: the path a request stands for, and the browse state a path gives.
#include "browser/browser_globals.h"
#include "browser/browser_steps.h"
#include "browser/browser_lists.h"
#include "browser/browser_shell.h"

#include "common/log.h"
#include "file/files.h"
#include "file/find.h"
#include "file/folders.h"
#include "protocol/protocol.h"
#include "registry/state.h"
#include "settings_schema.h"
#include "text/wprintf.h"
#include "text/wstring.h"
#include "window/message.h"
#include "window/window.h"

namespace {

// Shell folder number passed to SHGetSpecialFolderPath in BuildRequestPath for the rows whose
// program_files is set.
constexpr int CSIDL_PROGRAM_FILES_FOLDER = 0x26;

// One row per request. A null value means no registry lookup, so the request always takes its
// default pattern.
struct RequestRow {
    LPCWSTR value;   // the stored choice, or none
    LPCWSTR pattern; // the default path; %s is the install or Program Files folder
    bool program_files;
};

// The position in this table is the request number, so rows may not be reordered: 0 is the
// wallpaper, 4 the "*.veyra" list, 6 the "*.exec" list. The file-name endings also decide the list
// kind later, in ResetFolderParam.
const RequestRow kRequests[] = {
    {u"Wallpaper", u"%s\\gfx\\wallpaper.jpg", false},
    {u"WallpaperL", u"%s\\gfx\\wallpaperL.jpg", false},
    {u"LockSound", u"%s\\*.wav", false},
    {u"UnlockSound", u"%s\\*.wav", false},
    {nullptr, u"%s\\*.veyra", false},
    {u"UnlockRunEXE", u"%s\\*.exe", true},
    {nullptr, u"%s\\*.exec", true},
};

// The target must have room for MAX_PATH characters; longer text is cut there and still
// terminated.
void CopyPath(LPWSTR out, LPCWSTR text) {
    StringCchCopyW(out, MAX_PATH, text);
}

} // namespace

// Compares without regard to case. The length test comes first because path + n - m would
// otherwise point before the start of a short path.
bool PathEndsWith(LPCWSTR path, LPCWSTR ending) {
    size_t n = wcslen(path), m = wcslen(ending);
    return n >= m && _wcsicmp(path + n - m, ending) == 0;
}

// Returns false when the path does not fit. The buffer may then lack its terminator, so a caller
// must not read it.
bool BrowserGfxPath(LPCWSTR name, LPWSTR out) {
    int n = _snwprintf(out, MAX_PATH, u"%s\\gfx\\%s", g_browser.InstallFolder, name);
    return n >= 0 && n < MAX_PATH;
}

// Leaves its result in PathScratch, which is empty for an unknown request or when the default path
// does not fit.
void BuildRequestPath(WPARAM request) {
    BrowserGlobals& g = g_browser;
    g.PathScratch[0] = 0;
    if (request >= sizeof kRequests / sizeof kRequests[0]) return;
    const RequestRow& row = kRequests[request];
    if (row.value) {
        WCHAR stored[MAX_PATH] = {};
        // A stored choice wins only when the read succeeds and gives text; an empty value falls
        // through to the default pattern.
        if (SUCCEEDED(
                RegistryGetString(HKEY_CURRENT_USER, SETTINGS_KEY, row.value, stored, MAX_PATH)) &&
            stored[0]) {
            CopyPath(g.PathScratch, stored);
            return;
        }
    }
    WCHAR base[MAX_PATH] = {};
    if (row.program_files)
        SHGetSpecialFolderPath(0, base, CSIDL_PROGRAM_FILES_FOLDER, FALSE);
    else
        CopyPath(base, g.InstallFolder);
    int n = _snwprintf(g.PathScratch, MAX_PATH, row.pattern, base);
    if (n < 0 || n >= MAX_PATH) g.PathScratch[0] = 0; // never a cut path
}

// The path must be built before ResetFolderParam, which reads PathScratch. StartPending is set
// before the timer, since StartBrowsing loads and slides in only while it is set.
void HandleBrowseRequest(WPARAM request) {
    BrowserGlobals& g = g_browser;
    // A new request scrolls the grid by keys again.
    g.CloseRequested = 0;
    BuildRequestPath(request);
    ResetFolderParam();
    ShowWindow(g.BrowserWindow, SW_SHOW);
    LayoutThumbnailGrid();
    g.StartPending = 1;
    SetTimer(g.BrowserWindow, BrowserTimerStart, 0, nullptr);
}

// Turns PathScratch into the list flags, ViewMode, SelectedFile and the three folders, editing the
// path in place on the way.
void ResetFolderParam() {
    BrowserGlobals& g = g_browser;
    WCHAR* path = g.PathScratch;
    DebugLog(u"ResetFolderParam CMD %s", path);
    g.SelectedFile[0] = 0;
    g.ViewMode = ViewGrid;
    g.IsThemeList = PathEndsWith(path, u".veyra");
    g.IsProgramList = PathEndsWith(path, u".exe");
    g.IsExceptionList = PathEndsWith(path, u".exec");
    size_t n = wcslen(path);
    // Runs after the three flags are set, so an exception list does not also count as a program
    // list. For "*.exec" n goes from 6 to 5 and the last letter is cleared.
    if (g.IsExceptionList) path[--n] = 0; // "*.exec" lists "*.exe"
    if (n && path[n - 1] == u' ')
        path[--n] = 0;
    else if (n && path[n - 1] == u'Z')
        path[--n] = 0;
    bool exists = n && GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
    DebugLog(u"%s (%d)", path, (int)exists);

    LPCWSTR kind = g.IsThemeList                            ? u".veyra"
                   : (g.IsProgramList || g.IsExceptionList) ? u".exe"
                                                            : u".wav";
    // Decided by the ending alone, without looking at exists, because a pattern such as "*.wav"
    // names no real file. A filled SelectedFile is what later makes StartBrowsing load the file
    // list instead of the pictures.
    if (PathEndsWith(path, kind)) {
        CopyPath(g.SelectedFile, path);
        GetParentFolder(path, g.ParentFolder, MAX_PATH);
        g.ViewMode = ViewFiles;
    } else if (exists && IsPictureFileName(path)) {
        GetParentFolder(path, g.ParentFolder, MAX_PATH);
    } else {
        // Neither a listed kind nor a present picture, so the path is tried as a folder itself.
        CopyPath(g.ParentFolder, path);
        size_t m = wcslen(g.ParentFolder);
        // Drops a closing backslash by comparing it with the leading one: "\Music\" becomes
        // "\Music". The m > 1 test keeps the root "\" whole.
        if (m > 1 && g.ParentFolder[m - 1] == g.ParentFolder[0]) g.ParentFolder[m - 1] = 0;
    }
    DebugLog(u"<%s> <%s>", g.ParentFolder, g.SelectedFile);

    WIN32_FIND_DATAW found{};
    HANDLE find = g.ParentFolder[0] ? FindFirstFileW(g.ParentFolder, &found) : INVALID_HANDLE_VALUE;
    // A missing folder, a plain file and a hidden folder all fail here and lead to the root below.
    bool folder = find != INVALID_HANDLE_VALUE &&
                  (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                  !(found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN);
    if (find != INVALID_HANDLE_VALUE) FindClose(find);
    if (folder) {
        // BrowsedFolder keeps the full path before ParentFolder is shortened: "\A\B" gives "\A\B"
        // and "\A".
        CopyPath(g.BrowsedFolder, g.ParentFolder);
        WCHAR* cut = wcsrchr(g.ParentFolder, u'\\');
        // The only backslash is the leading one, so "\A" must become "\" and not an empty string.
        if (cut == g.ParentFolder)
            g.ParentFolder[1] = 0;
        else if (cut)
            *cut = 0;
    } else {
        CopyPath(g.ParentFolder, u"\\");
        CopyPath(g.BrowsedFolder, u"\\");
    }
    CopyPath(g.SavedFolder, g.ParentFolder);
}
