// `device DIR --window`: the phone's screen in a desktop window. The mouse is the finger
// and the keyboard the phone's keys. SDL is loaded when the window is asked for, so a
// phone without a display (or without SDL) runs headless.
//
// The viewer runs on a thread of its own and drives the phone as the control tool does,
// through its own link to the device: the device's state stays with its event loop (so
// it writes to stderr, never to the device's log).
#include "core/device.h"
#include "ipc/link.h"
#include "power/power_device.h"
#include "screen/input.h"
#include "screen/screen_ops.h"
#include "screen/snapshot.h"
#include "sensors/sensors_ops.h"
#include "shell/box_picture.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <atomic>
#include <dlfcn.h>
#include <thread>
#include <unistd.h>

namespace {

struct Sdl {
    void* lib = nullptr;
    decltype(&SDL_Init) Init;
    decltype(&SDL_Quit) Quit;
    decltype(&SDL_GetError) GetError;
    decltype(&SDL_GetCurrentVideoDriver) GetCurrentVideoDriver;
    decltype(&SDL_GetDesktopDisplayMode) GetDesktopDisplayMode;
    decltype(&SDL_CreateWindow) CreateWindow;
    decltype(&SDL_SetWindowSize) SetWindowSize;
    decltype(&SDL_DestroyWindow) DestroyWindow;
    decltype(&SDL_CreateRenderer) CreateRenderer;
    decltype(&SDL_DestroyRenderer) DestroyRenderer;
    decltype(&SDL_CreateTexture) CreateTexture;
    decltype(&SDL_DestroyTexture) DestroyTexture;
    decltype(&SDL_UpdateTexture) UpdateTexture;
    decltype(&SDL_RenderClear) RenderClear;
    decltype(&SDL_RenderCopy) RenderCopy;
    decltype(&SDL_RenderPresent) RenderPresent;
    decltype(&SDL_PollEvent) PollEvent;
    decltype(&SDL_Delay) Delay;
};

template <class F> bool Bind(void* lib, const char* name, F& f) {
    f = (F)dlsym(lib, name);
    return f != nullptr;
}

bool LoadSdl(Sdl& s) {
    s.lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!s.lib) return false;
    return Bind(s.lib, "SDL_Init", s.Init) && Bind(s.lib, "SDL_Quit", s.Quit) &&
           Bind(s.lib, "SDL_GetError", s.GetError) &&
           Bind(s.lib, "SDL_GetCurrentVideoDriver", s.GetCurrentVideoDriver) &&
           Bind(s.lib, "SDL_GetDesktopDisplayMode", s.GetDesktopDisplayMode) &&
           Bind(s.lib, "SDL_CreateWindow", s.CreateWindow) &&
           Bind(s.lib, "SDL_SetWindowSize", s.SetWindowSize) &&
           Bind(s.lib, "SDL_DestroyWindow", s.DestroyWindow) &&
           Bind(s.lib, "SDL_CreateRenderer", s.CreateRenderer) &&
           Bind(s.lib, "SDL_DestroyRenderer", s.DestroyRenderer) &&
           Bind(s.lib, "SDL_CreateTexture", s.CreateTexture) &&
           Bind(s.lib, "SDL_DestroyTexture", s.DestroyTexture) &&
           Bind(s.lib, "SDL_UpdateTexture", s.UpdateTexture) &&
           Bind(s.lib, "SDL_RenderClear", s.RenderClear) &&
           Bind(s.lib, "SDL_RenderCopy", s.RenderCopy) &&
           Bind(s.lib, "SDL_RenderPresent", s.RenderPresent) &&
           Bind(s.lib, "SDL_PollEvent", s.PollEvent) && Bind(s.lib, "SDL_Delay", s.Delay);
}

// The desktop keys that stand for the phone's keys (the README lists them).
uint32_t PhoneKey(SDL_Keycode k) {
    switch (k) {
    case SDLK_LEFT:
        return 0x25;
    case SDLK_UP:
        return 0x26;
    case SDLK_RIGHT:
        return 0x27;
    case SDLK_DOWN:
        return 0x28;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return 0x0D;
    case SDLK_F1:
        return 0x70; // left soft key
    case SDLK_F2:
        return 0x71; // right soft key
    case SDLK_F3:
        return 0x72; // Talk
    case SDLK_F4:
        return 0x73; // End
    case SDLK_PAGEUP:
    case SDLK_KP_PLUS:
        return 0x75; // volume up
    case SDLK_PAGEDOWN:
    case SDLK_KP_MINUS:
        return 0x76; // volume down
    case SDLK_F12:
        return 0xDF; // power
    default:
        return 0;
    }
}

// While a message box is shown the pen is the box's: a button pressed and released on
// the same button answers the box (as `devicectl msgbox answer`), anything else does
// nothing, as the screen behind the dialog takes no touch.
struct PenOnBox {
    uint32_t box = 0;
    int32_t button = 0;
};

void PenOnBoxDown(PenOnBox& pen, const std::vector<BoxLayout>& boxes, int x, int y) {
    pen = PenOnBox{};
    BoxHit(boxes, x, y, &pen.box, &pen.button);
}

void PenOnBoxUp(PenOnBox& pen, const std::vector<BoxLayout>& boxes, int x, int y) {
    PenOnBox at;
    if (pen.button && BoxHit(boxes, x, y, &at.box, &at.button) && at.box == pen.box &&
        at.button == pen.button)
        ShellAnswerBox(pen.box, pen.button);
    pen = PenOnBox{};
}

// The screen memory as the user sees it: black while the display or its panel is off,
// at half brightness while the backlight is off. Screenshots keep the memory itself.
void ShadePicture(ScreenPicture& picture, ScreenShade shade) {
    if (shade == SHADE_DARK) {
        std::fill(picture.pixels.begin(), picture.pixels.end(), 0);
    } else if (shade == SHADE_DIM) {
        for (auto& p : picture.pixels)
            p = (uint16_t)((p >> 1) & 0x7BEF);
    }
}

std::atomic<bool> g_stop{false};
std::atomic<bool> g_done{true};
std::thread g_thread;

void Run(std::string folder) {
    Sdl sdl;
    if (!LoadSdl(sdl)) {
        fprintf(stderr, "device: SDL is not available, running headless\n");
        return;
    }
    if (sdl.Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "device: no display (%s), running headless\n", sdl.GetError());
        return;
    }
    // Without a display SDL falls back to drawing nowhere: that is headless too.
    const char* driver = sdl.GetCurrentVideoDriver();
    if (!driver || !strcmp(driver, "offscreen") || !strcmp(driver, "dummy")) {
        fprintf(stderr, "device: no display, running headless\n");
        sdl.Quit();
        return;
    }
    LinkSetKind(LINK_CONTROL);
    LinkSetDeviceFolder(folder);
    ScreenPicture picture;
    if (!ScreenUserSnapshot(&picture)) {
        fprintf(stderr, "device: the phone has no screen to show\n");
        sdl.Quit();
        return;
    }
    // The profile's size, scaled down when it does not fit the desktop.
    double scale = 1.0;
    SDL_DisplayMode desk;
    if (sdl.GetDesktopDisplayMode(0, &desk) == 0 && desk.w > 0 && desk.h > 0)
        scale = std::min({1.0, desk.w * 0.9 / picture.width, desk.h * 0.9 / picture.height});
    int shown_w = picture.width, shown_h = picture.height;
    SDL_Window* window =
        sdl.CreateWindow("Veyra phone", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         (int)(shown_w * scale), (int)(shown_h * scale), 0);
    SDL_Renderer* renderer = window ? sdl.CreateRenderer(window, -1, 0) : nullptr;
    SDL_Texture* texture = nullptr;
    bool pen = false;
    std::vector<BoxLayout> boxes; // the boxes shown in the last frame
    PenOnBox on_box;
    while (window && renderer && !g_stop) {
        SDL_Event e;
        while (sdl.PollEvent(&e)) {
            switch (e.type) {
            case SDL_QUIT:
                LinkCall(OP_SHUTDOWN, WireWriter{});
                g_stop = true;
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button != SDL_BUTTON_LEFT) break;
                if (!boxes.empty()) {
                    PenOnBoxDown(on_box, boxes, (int)(e.button.x / scale),
                                 (int)(e.button.y / scale));
                } else {
                    pen = true;
                    ScreenTouch(TOUCH_DOWN, (int)(e.button.x / scale), (int)(e.button.y / scale));
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button != SDL_BUTTON_LEFT) break;
                if (pen) {
                    pen = false;
                    ScreenTouch(TOUCH_UP, (int)(e.button.x / scale), (int)(e.button.y / scale));
                } else {
                    PenOnBoxUp(on_box, boxes, (int)(e.button.x / scale), (int)(e.button.y / scale));
                }
                break;
            case SDL_MOUSEMOTION:
                if (pen)
                    ScreenTouch(TOUCH_MOVE, (int)(e.motion.x / scale), (int)(e.motion.y / scale));
                break;
            case SDL_MOUSEWHEEL: {
                // The navigation wheel, when a program has opened it: away from the user
                // turns it clockwise.
                int steps = e.wheel.y < 0 ? -e.wheel.y : e.wheel.y;
                if (steps == 0) break;
                WireWriter w;
                WirePutU32(w, e.wheel.y > 0 ? 1 : 0);
                WirePutU32(w, (uint32_t)steps);
                std::vector<uint8_t> reply;
                LinkCall(OP_NAV_TURN, w, reply);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (e.key.repeat) break;
                if (uint32_t vk = PhoneKey(e.key.keysym.sym)) ScreenKey(vk, e.type == SDL_KEYDOWN);
                break;
            }
        }
        if (!ShellScreenPicture(&picture, &boxes)) break;
        ShadePicture(picture, PowerScreenShade());
        if (!texture || picture.width != shown_w || picture.height != shown_h) {
            // A turn of the screen turns the window.
            if (texture) sdl.DestroyTexture(texture);
            shown_w = picture.width;
            shown_h = picture.height;
            sdl.SetWindowSize(window, (int)(shown_w * scale), (int)(shown_h * scale));
            texture = sdl.CreateTexture(renderer, SDL_PIXELFORMAT_RGB565,
                                        SDL_TEXTUREACCESS_STREAMING, shown_w, shown_h);
            if (!texture) break;
        }
        sdl.UpdateTexture(texture, nullptr, picture.pixels.data(), shown_w * 2);
        sdl.RenderClear(renderer);
        sdl.RenderCopy(renderer, texture, nullptr, nullptr);
        sdl.RenderPresent(renderer);
        sdl.Delay(33);
    }
    if (texture) sdl.DestroyTexture(texture);
    if (renderer) sdl.DestroyRenderer(renderer);
    if (window) sdl.DestroyWindow(window);
    sdl.Quit();
}

void RunAndMark(std::string folder) {
    Run(folder);
    g_done = true;
}

void Start(uint32_t) {
    if (!g_device.window) return;
    g_stop = false;
    g_done = false;
    g_thread = std::thread(RunAndMark, g_device.folder);
}

// The loop has stopped: a request the viewer is making now would never be answered, so
// it gets a moment to finish and is otherwise left behind as the device exits.
void Stop(uint32_t) {
    g_stop = true;
    if (!g_thread.joinable()) return;
    for (int i = 0; i < 100 && !g_done; i++)
        usleep(10000);
    if (g_done)
        g_thread.join();
    else
        g_thread.detach();
}

DEVICE_HOOK(HOOK_START, 90, Start);
DEVICE_HOOK(HOOK_STOP, 90, Stop);

} // namespace
