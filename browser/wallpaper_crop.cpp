// Setting the viewed picture as the lock screen's wallpaper: its own path, or the part of
// the zoomed view the screen shows, decoded again and saved as a 24-bit bitmap.
#include "browser/viewer.h"

#include "browser/browser_globals.h"
#include "browser/browser_steps.h"
#include "browser/image_ops.h"
#include "browser/result_store.h"

#include "base/errors.h"
#include "common/image_transform.h"
#include "file/files.h"
#include "kernel/kernel.h"
#include "system/message_text.h"
#include "text/wprintf.h"
#include "text/wstring.h"
#include "window/cursor.h"
#include "window/msgbox.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Turns the current view into a wallpaper and stores the resulting path. In picture mode
// SetAsWallpaper stores the picture's own path; otherwise CropToWallpaper has CropView fill the
// shared ScratchImage, which SaveWallpaperBitmap then writes through SaveImageBmp, so the crop
// must come first. Failures travel up as a zero result with a Windows error code, which ends in
// ShowErrorBox.
void Put16(uint8_t* at, uint16_t v) {
    at[0] = (uint8_t)v;
    at[1] = (uint8_t)(v >> 8);
}

void Put32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; i++)
        at[i] = (uint8_t)(v >> (8 * i));
}

// A short write counts as a failure too, though it may leave no error code; SaveImageBmp then
// supplies one.
bool WriteAll(HANDLE file, const void* bytes, DWORD count) {
    DWORD written = 0;
    return WriteFile(file, bytes, count, &written, nullptr) && written == count;
}

// 0x3E0 covers bits 5 to 9, a five-bit green; RGB565 has a six-bit green, 0x7E0.
bool IsRgb555(const Display& display) {
    return display.green_mask == 0x3E0;
}

// "folder\name" into out (MAX_PATH); false when it does not fit.
bool InstallPath(LPCWSTR name, LPWSTR out) {
    int n = _snwprintf(out, MAX_PATH, u"%s\\%s", g_browser.InstallFolder, name);
    return n > 0 && n < MAX_PATH;
}

// The view as the screen shows it into ScratchImage.
BOOL CropView() {
    BrowserGlobals& g = g_browser;
    BrowserViewer& v = g.viewer;
    Image& scratch = g.images.ScratchImage;
    // At full zoom ZoomBuffer already holds the picture at its largest size, so the part is cut
    // straight from it.
    if (v.ZoomWidth == v.ZoomMaxWidth) {
        SIZE size = GetImageSize(g.images.ZoomBuffer);
        // A negative pan puts the picture's edge off the screen, so its opposite is the first
        // visible column or row. With a buffer 1000 wide, PanX -300 and a screen 480 wide, left is
        // 300 and width the smaller of 700 and 480.
        LONG left = g.PanX < 0 ? -g.PanX : 0, top = g.PanY < 0 ? -g.PanY : 0;
        LONG width = size.cx - left < g.ScreenWidth ? size.cx - left : g.ScreenWidth;
        LONG height = size.cy - top < g.ScreenHeight ? size.cy - top : g.ScreenHeight;
        return CropImage(scratch, g.images.ZoomBuffer, width, height, left, top, 0);
    }
    if (!CropImageTurned(scratch, g.display, CurrentSlot(), v.ZoomWidth, v.ZoomHeight, g.PanX,
                         g.PanY, g.ScreenWidth, g.ScreenHeight, g.RotationQuadrant))
        return 0;
    if (g.RotationQuadrant) return RotateImageInPlace(scratch, g.RotationQuadrant);
    return 1;
}

// The bitmap is written beside its final name and replaces it only when whole: a failed
// write never leaves the lock screen a cut or missing wallpaper.
BOOL SaveWallpaperBitmap(LPCWSTR path, DWORD* error) {
    WCHAR temporary[MAX_PATH];
    int n = _snwprintf(temporary, MAX_PATH, u"%s.tmp", path);
    if (n <= 0 || n >= MAX_PATH) {
        *error = ERROR_BAD_PATHNAME;
        return 0;
    }
    if (!SaveImageBmp(g_browser.images.ScratchImage, temporary)) {
        *error = GetLastError();
        // The error code is taken before the clean-up, since DeleteFileW may overwrite it.
        DeleteFileW(temporary);
        return 0;
    }
    // MoveFileW does not replace an existing file, so the old bitmap has to go first.
    if (GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES && !DeleteFileW(path)) {
        *error = GetLastError();
        DeleteFileW(temporary);
        return 0;
    }
    if (!MoveFileW(temporary, path)) {
        *error = GetLastError();
        DeleteFileW(temporary);
        return 0;
    }
    return 1;
}

} // namespace

void ShowErrorBox(LPCWSTR format, DWORD error) {
    LPWSTR reason = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS |
                       FORMAT_MESSAGE_FROM_SYSTEM,
                   nullptr, error, 0, (LPWSTR)&reason, 0, nullptr);
    WCHAR text[300];
    _snwprintf(text, 300, format, reason ? reason : u"");
    // FormatMessageW allocated this text, so it is freed once _snwprintf has copied it.
    if (reason) LocalFree(reason);
    MessageBoxW(g_browser.BrowserWindow, text, u"Message", MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
}

BOOL SaveImageBmp(const Image& image, LPCWSTR path) {
    // Checked before CreateFileW, because CREATE_ALWAYS would empty an existing file.
    if (!image.pixels || image.width <= 0 || image.height <= 0) {
        SetLastError(ERROR_READ_FAULT);
        return 0;
    }
    const LONG W = image.width, H = image.height;
    // Rows are padded to a multiple of four bytes: W = 5 gives 15 bytes of pixels, and (15 + 3) &
    // ~3 = 16.
    const DWORD row_bytes = ((DWORD)W * 3 + 3) & ~3u;
    uint8_t header[54] = {};
    header[0] = 'B';
    header[1] = 'M';
    Put32(header + 10, 54);
    Put32(header + 14, 40);
    Put32(header + 18, (uint32_t)W);
    // A positive height means rows stored bottom up, which is why the loop below starts at H - 1.
    Put32(header + 22, (uint32_t)H);
    Put16(header + 26, 1);
    Put16(header + 28, 24);
    HANDLE file =
        CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
    if (file == INVALID_HANDLE_VALUE) return 0;
    bool ok = WriteAll(file, header, 14) && WriteAll(file, header + 14, 40);
    std::vector<uint8_t> row(row_bytes, 0);
    const bool rgb555 = IsRgb555(g_browser.display);
    for (LONG y = H - 1; ok && y >= 0; y--) {
        const WORD* pixels = image.pixels + (size_t)y * W;
        for (LONG x = 0; x < W; x++) {
            WORD p = pixels[x];
            uint8_t* out = row.data() + 3 * x;
            // Blue comes first in the file. The shift leaves the low bits zero, so a full five-bit
            // 31 becomes 248 and a full six-bit green 63 becomes 252.
            out[0] = (uint8_t)((p & 0x1F) << 3);
            if (rgb555) {
                out[1] = (uint8_t)(((p >> 5) & 0x1F) << 3);
                out[2] = (uint8_t)(((p >> 10) & 0x1F) << 3);
            } else {
                out[1] = (uint8_t)(((p >> 5) & 0x3F) << 2);
                out[2] = (uint8_t)(((p >> 11) & 0x1F) << 3);
            }
        }
        ok = WriteAll(file, row.data(), row_bytes);
    }
    if (ok) ok = FlushFileBuffers(file) != 0;
    // Read before CloseHandle, which may change the last error, and set again after it.
    DWORD error = ok ? 0 : GetLastError();
    CloseHandle(file);
    if (!ok) SetLastError(error ? error : ERROR_WRITE_FAULT);
    return ok ? 1 : 0;
}

BOOL CropToWallpaper(LPCWSTR bitmap_name, LPCWSTR value_name) {
    BrowserGlobals& g = g_browser;
    BrowserViewer& v = g.viewer;
    SetCursor(LoadCursorW(0, IDC_WAIT));
    LPCWSTR path = v.Path;
    size_t n = wcslen(path);
    // A path ending in f or F, such as a .gif, is stored as it is, with no crop; the length test
    // keeps an empty path from being indexed at -1.
    if (n && (path[n - 1] == u'f' || path[n - 1] == u'F')) {
        StoreResultString(value_name, path);
        SetCursor(0);
        return 1;
    }
    DebugLog(u"%s zw=%d zh=%d px=%d py=%d", path, (int)v.ZoomWidth, (int)v.ZoomHeight, (int)g.PanX,
             (int)g.PanY);
    WCHAR bitmap[MAX_PATH];
    // Cleared so that a stale code is not reported when CropView fails without setting one;
    // ERROR_READ_FAULT stands in then.
    SetLastError(0);
    DWORD error = 0;
    BOOL ok = InstallPath(bitmap_name, bitmap);
    if (!ok) error = ERROR_BAD_PATHNAME;
    if (ok && !CropView()) {
        ok = 0;
        error = GetLastError() ? GetLastError() : ERROR_READ_FAULT;
    }
    if (ok && !SaveWallpaperBitmap(bitmap, &error)) ok = 0;
    if (ok) StoreResultString(value_name, bitmap);
    SetCursor(0);
    if (!ok) {
        DebugLog(u"crop failed");
        ShowErrorBox(u"Image Crop Failed - %s", error ? error : ERROR_WRITE_FAULT);
    }
    return ok;
}

void SetAsWallpaper(LPCWSTR bitmap_name, LPCWSTR value_name) {
    BrowserGlobals& g = g_browser;
    if (g.ViewMode == ViewPicture)
        StoreResultString(value_name, g.viewer.Path);
    else
        CropToWallpaper(bitmap_name, value_name);
}
