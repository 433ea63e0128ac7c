// The browser's view of the file system: the file-type tests, the folder and file lists,
// the searches, the pictures of the grid with their sort, and the scroll ranges.
#pragma once

#include "browser/browser_globals.h"

bool IsWavFileName(LPCWSTR name);
bool IsThemeFileName(LPCWSTR name);
bool IsExeFileName(LPCWSTR name);
bool IsExecFileName(LPCWSTR name);
bool IsBmpFileName(LPCWSTR name);
bool IsJpgFileName(LPCWSTR name);
bool IsJpegFileName(LPCWSTR name);
bool IsGifFileName(LPCWSTR name);
bool IsPictureFileName(LPCWSTR name);

// The parent of a path into out of size characters ("\" for the root and short paths).
void GetParentFolder(LPCWSTR path, LPWSTR out, size_t size);
void DropFirstChar(LPCWSTR text, LPWSTR out, size_t size);
bool HasSubFolder(LPCWSTR folder);
void WatchFolder();
LONG SearchFolders(LPCWSTR start);
LONG SearchFiles(LPCWSTR start);
void RunFileSearch();
void BuildFileDisplayList();
void BuildFolderDisplayList();
void SlideToFileList();
void SlideToFolderList();
void SlideToBrowse();
void LoadTN(BYTE resort_only);
// The grid's title, "folder (count)" or the folder alone without pictures, wrapped in a box
// W - 10 wide, into image; returns its y in the grid image.
LONG RenderGridTitle(Image& image);
bool CompareFolderNames(const std::u16string& a, const std::u16string& b);
bool ComparePictures(const BrowseItem& a, const BrowseItem& b);
bool IsRowAdded(LONG row);

// A merge sort that takes an element of a later run before one of an earlier run exactly
// when before(later, earlier) holds (equal elements keep their order unless it says so).
template <class T, class Before> void MergeSortList(std::vector<T>& list, Before before) {
    size_t n = list.size();
    if (n < 2) return;
    std::vector<T> scratch(n);
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            size_t mid = lo + width < n ? lo + width : n;
            size_t hi = lo + 2 * width < n ? lo + 2 * width : n;
            size_t a = lo, b = mid, out = lo;
            while (a < mid && b < hi)
                scratch[out++] =
                    before(list[b], list[a]) ? std::move(list[b++]) : std::move(list[a++]);
            while (a < mid)
                scratch[out++] = std::move(list[a++]);
            while (b < hi)
                scratch[out++] = std::move(list[b++]);
        }
        list.swap(scratch);
    }
}
