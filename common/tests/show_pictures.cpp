// A test-only program: composes what the lock screen shows most, a wallpaper, a shadowed
// line of text and a caller's picture, on the phone's screen, and keeps it there until
// it is closed. Usage: common_show_pictures WALLPAPER NUMBER TEXT (phone path, a contact's
// number, UTF-8 text).
#include "common/contact_picture.h"
#include "common/display.h"
#include "common/draw.h"
#include "common/image_load.h"
#include "common/text_render.h"
#include "font/font.h"
#include "text/utf.h"
#include "window/window.h"

#include <cstdio>

namespace {

Display g_display;

LRESULT CALLBACK Procedure(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_PAINT) {
        ValidateRect(w, nullptr);
        PresentFrame(g_display);
        return 0;
    }
    if (m == WM_CLOSE) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(w, m, wp, lp);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: common_show_pictures WALLPAPER NUMBER TEXT\n");
        return 2;
    }
    std::u16string wallpaper = Utf8ToUtf16(argv[1]), number = Utf8ToUtf16(argv[2]),
                   text = Utf8ToUtf16(argv[3]);
    WNDCLASSW wc{};
    wc.lpfnWndProc = Procedure;
    wc.lpszClassName = u"ShowPictures";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, u"ShowPictures", u"ShowPictures", WS_VISIBLE, CW_USEDEFAULT, 0,
                                  CW_USEDEFAULT, 0, 0, 0, 0, nullptr);
    if (!window) return 1;
    ShowWindow(window, SW_SHOW);
    BYTE mode = DisplayModeGdi;
    if (InitDisplay(g_display, window, &mode) <= 0) {
        fprintf(stderr, "common_show_pictures: no display\n");
        return 1;
    }
    // The still wallpaper as the lock screen makes it: fitted to the screen, centred on
    // black.
    Image wall, line, picture;
    SIZE screen{g_display.logical_width, g_display.logical_height};
    ClearBackBuffer(g_display, 0);
    if (LoadImageFile(wall, g_display, wallpaper.c_str(), FitLongSide, 0, 0, FALSE))
        DrawImageRect(wall, g_display, (screen.cx - wall.width) / 2, (screen.cy - wall.height) / 2,
                      0, 0, 0, 0, BlitSrcCopy, AlphaOpaque);
    if (RenderText(line, g_display, 30, FW_BOLD, RGB(255, 255, 255), text.c_str(), DT_SINGLELINE, 0,
                   0, 0, RGB(0, 0, 0), TRUE, 2))
        DrawImageRect(line, g_display, 20, 20, 0, 0, 0, 0, BlitColorKey, AlphaOpaque);
    if (LoadContactPicture(picture, g_display, ContactBoxSized, number.c_str(), 96))
        DrawImageRect(picture, g_display, 20, 100, 0, 0, 0, 0, BlitSrcCopy, AlphaOpaque);
    BeginFrame(g_display);
    EndFrame(g_display);
    PresentFrame(g_display);
    printf("shown %ldx%ld text %ldx%ld picture %ldx%ld\n", (long)wall.width, (long)wall.height,
           (long)line.width, (long)line.height, (long)picture.width, (long)picture.height);
    fflush(stdout);
    MSG msg;
    while (GetMessageW(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    CloseDisplay(g_display);
    return 0;
}
