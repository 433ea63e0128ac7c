/*
 * Walks a folder with FindFirstFileW and FindNextFileW and recurses into subfolders, either
 * deleting or copying what it finds. Both walks go on after a failed entry and carry the failure
 * into one result, so false can mean partly done. Each level of recursion keeps its own MAX_PATH
 * buffers on the stack.
 */
#include "folder_tree.h"

#include "file/files.h"
#include "file/find.h"
#include "text/wprintf.h"

namespace {

// Without this test the walk would recurse into the folder itself or climb to its parent.
bool IsDots(const WCHAR* name) {
    return name[0] == u'.' && (name[1] == 0 || (name[1] == u'.' && name[2] == 0));
}

bool Join(WCHAR* out, LPCWSTR folder, LPCWSTR name) {
    return _snwprintf(out, MAX_PATH, u"%s\\%s", folder, name) >= 0;
}

} // namespace

bool IsFolderPath(LPCWSTR path) {
    DWORD a = GetFileAttributesW(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFilePath(LPCWSTR path) {
    DWORD a = GetFileAttributesW(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DeleteFolderTree(LPCWSTR path) {
    // A path that names nothing counts as deleted; a plain file is left alone and gives false.
    if (!IsFolderPath(path)) return !IsFilePath(path);
    WCHAR pattern[MAX_PATH];
    if (!Join(pattern, path, u"*.*")) return false;
    bool ok = true;
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW(pattern, &fd);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (IsDots(fd.cFileName)) continue;
            WCHAR child[MAX_PATH];
            if (!Join(child, path, fd.cFileName)) {
                ok = false;
                continue;
            }
            // The call stands before "&& ok" so that it still runs after an earlier failure.
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                ok = DeleteFolderTree(child) && ok;
            else
                ok = DeleteFileW(child) && ok;
        } while (FindNextFileW(find, &fd));
        FindClose(find);
    }
    // RemoveDirectoryW takes only an empty folder, so it comes after the children and the closed
    // search.
    return RemoveDirectoryW(path) && ok;
}

bool CopyFolderTree(LPCWSTR from, LPCWSTR to) {
    if (!IsFolderPath(to) && !CreateDirectoryW(to, nullptr)) return false;
    WCHAR pattern[MAX_PATH];
    if (!Join(pattern, from, u"*.*")) return false;
    bool ok = true;
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW(pattern, &fd);
    if (find == INVALID_HANDLE_VALUE) return true;
    do {
        if (IsDots(fd.cFileName)) continue;
        WCHAR src[MAX_PATH], dst[MAX_PATH];
        if (!Join(src, from, fd.cFileName) || !Join(dst, to, fd.cFileName)) {
            ok = false;
            continue;
        }
        // TRUE makes CopyFileW fail on an existing name: that file stays and the result turns
        // false.
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            ok = CopyFolderTree(src, dst) && ok;
        else
            ok = CopyFileW(src, dst, TRUE) && ok;
    } while (FindNextFileW(find, &fd));
    FindClose(find);
    return ok;
}
