// The screen from outside: screenshot, touch, drag, key, rotate, and the screen's
// switches for the failure paths.
#include "ctl/ctl.h"

#include "ipc/link.h"
#include "ipc/ops.h"

#include "screen/input.h"
#include "screen/screen.h"
#include "screen/screen_ops.h"
#include "screen/snapshot.h"
#include "shell/box_picture.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// Drives the phone's screen from command words: taking a picture, moving the pen, pressing keys,
// turning the view and setting failure switches. Each handler checks its words, calls the screen
// layer and ends in a printed result, CtlUsage or CtlFail. Pen positions pass through Point, which
// measures them against the view as it is turned now, and OffScreen words the refusal. CmdScreen
// works on the page that ScreenMap returns, where switches are found by their place in kSwitches.
// The CTL_COMMAND entries at the end tie words and help text to the handlers.
struct KeyName {
    const char* name;
    // Must not be 0 in the table, because CmdKey takes a vk of 0 to mean that no key was found.
    uint32_t vk;
};

// The phone's hardware keys by name.
const KeyName kKeys[] = {
    {"left", 0x25},  {"up", 0x26},    {"right", 0x27},   {"down", 0x28},
    {"enter", 0x0D}, {"soft1", 0x70}, {"soft2", 0x71},   {"talk", 0x72},
    {"end", 0x73},   {"volup", 0x75}, {"voldown", 0x76}, {"power", 0xDF},
};

// Entry i names switches[i] of the screen page, so the order must follow the ScreenSwitch enum. An
// entry left out would shift the names after it and leave a null pointer at the end, which the
// loops in CmdScreen would read.
const char* const kSwitches[SW_COUNT] = {
    "ddraw.absent",
    "ddraw.create_fail",
    "ddraw.coop_fail",
    "ddraw.caps",
    "ddraw.vidmem_free",
    "ddraw.surface_fail",
    "ddraw.lock_fail",
    "ddraw.restore_fail",
    "raw.unsupported",
    "raw.format",
    "raw.padded",
    "gdi.createbitmap_fail",
    "gdi.dibsection_fail",
    "gdi.no_screen_dc",
    "gx",
    "cds.fail",
};

// A point of the screen as the user sees it now (rotated), 0-based.
bool Point(const std::string& xs, const std::string& ys, long long& x, long long& y) {
    int w = 0, h = 0;
    if (!ScreenUserViewSize(&w, &h)) return false;
    // The last point is the size minus one: on a 240x320 view x runs from 0 to 239 and y from 0 to
    // 319, so 240 is refused as x.
    return CtlParseRange(xs, 0, w - 1, x) && CtlParseRange(ys, 0, h - 1, y);
}

// Asks for the size a second time because Point gives the same false for a missing screen and for
// a bad position. The words are quoted as typed, so the message also fits input that is no number.
std::string OffScreen(const std::string& x, const std::string& y) {
    int w = 0, h = 0;
    if (!ScreenUserViewSize(&w, &h)) return "the phone has no screen";
    return "(" + x + ", " + y + ") is not a point of the " + std::to_string(w) + "x" +
           std::to_string(h) + " screen (0 to " + std::to_string(w - 1) + ", 0 to " +
           std::to_string(h - 1) + ")";
}

int CmdScreenshot(const CtlArgs& args) {
    if (args.size() != 1) return CtlUsage("screenshot");
    ScreenPicture picture;
    if (!ShellScreenPicture(&picture)) return CtlFail("the phone has no screen");
    std::string error;
    if (!ScreenWritePng(picture, args[0], &error)) return CtlFail(error);
    // Printed only once the file is written, so a size on stdout means that ScreenWritePng
    // succeeded.
    printf("%dx%d\n", picture.width, picture.height);
    return 0;
}

int CmdTouch(const CtlArgs& args) {
    // With ms left at 0 a call without the third word is a plain tap.
    long long x, y, ms = 0;
    if (args.size() != 2 && args.size() != 3) return CtlUsage("touch");
    if (args.size() == 3 && !CtlParseNumber(args[2], ms)) return CtlUsage("touch");
    if (!Point(args[0], args[1], x, y)) return CtlFail(OffScreen(args[0], args[1]));
    // Checked before the cast to uint32_t below, where a negative number would become a very long
    // hold.
    if (ms < 0 || ms > 600000) return CtlFail("the pen is held 0 to 600000 ms");
    uint32_t hwnd = 0;
    if (ms > 0) {
        // Held in place: the pen stays down for MS phone milliseconds.
        hwnd = ScreenDrag((int)x, (int)y, (int)x, (int)y, (uint32_t)ms);
    } else {
        // The window is taken from the down event. The up event follows even when the down found
        // no window, so the pen is lifted in both cases.
        hwnd = ScreenTouch(TOUCH_DOWN, (int)x, (int)y);
        ScreenTouch(TOUCH_UP, (int)x, (int)y);
    }
    if (!hwnd) return CtlFail("no window is in front");
    printf("0x%X\n", hwnd);
    return 0;
}

int CmdDrag(const CtlArgs& args) {
    // Holds x1, y1, x2, y2 and the duration. The 300 stays in place when no fifth word is given.
    long long v[5] = {0, 0, 0, 0, 300};
    if (args.size() != 4 && args.size() != 5) return CtlUsage("drag");
    if (!Point(args[0], args[1], v[0], v[1])) return CtlFail(OffScreen(args[0], args[1]));
    // Both ends are checked before the pen moves, so a bad end point does not leave half a drag
    // behind.
    if (!Point(args[2], args[3], v[2], v[3])) return CtlFail(OffScreen(args[2], args[3]));
    if (args.size() == 5 && !CtlParseRange(args[4], 0, 600000, v[4]))
        return CtlFail("the drag lasts 0 to 600000 ms");
    uint32_t hwnd = ScreenDrag((int)v[0], (int)v[1], (int)v[2], (int)v[3], (uint32_t)v[4]);
    if (!hwnd) return CtlFail("no window is in front");
    printf("0x%X\n", hwnd);
    return 0;
}

// Has three forms: a key alone sends down and up, a key with down or up sends that one event, and
// a key with hold and a time sends both with a sleep between. The printed route is that of the
// first event sent.
int CmdKey(const CtlArgs& args) {
    if (args.empty() || args.size() > 3) return CtlUsage("key");
    uint32_t vk = 0;
    // Case is ignored, so Enter and ENTER both give 0x0D. A match makes vk nonzero, which skips
    // the number attempt below.
    for (const KeyName& k : kKeys)
        if (strcasecmp(args[0].c_str(), k.name) == 0) vk = k.vk;
    long long n;
    // Keys without a name can be given by code from 1 to 0xFF. 0 and 0x100 both leave vk at 0 and
    // end as an unknown key.
    if (!vk && CtlParseNumber(args[0], n) && n > 0 && n <= 0xFF) vk = (uint32_t)n;
    if (!vk) return CtlFail("unknown key '" + args[0] + "'");
    if (args.size() == 3 && args[1] == "hold") {
        // Down, held MS phone milliseconds, up: the phone's clock paces the release.
        long long ms;
        if (!CtlParseRange(args[2], 0, 600000, ms)) return CtlFail("a key is held 0 to 600000 ms");
        uint32_t route = ScreenKey(vk, true);
        WireWriter w;
        LinkPutSleep(w, LinkSleep{(uint64_t)ms});
        if (!LinkCall(OP_SLEEP, w)) return CtlFail("the phone did not answer");
        ScreenKey(vk, false);
        static const char* const where[] = {"dropped", "window", "shell"};
        // A route beyond KEY_TO_SHELL falls back to entry 0, so an unexpected value prints dropped
        // instead of indexing past the names.
        printf("%s\n", where[route <= KEY_TO_SHELL ? route : 0]);
        return 0;
    }
    // Only hold takes a third word, so "key enter down 5" ends here.
    if (args.size() > 2) return CtlUsage("key");
    // One word means a full press: down is true and the release is sent after it. For "key enter
    // up" both press and down are false, and a single release goes out.
    bool press = args.size() == 1, down = press || args[1] == "down";
    if (!press && args[1] != "down" && args[1] != "up") return CtlUsage("key");
    uint32_t route = ScreenKey(vk, down);
    if (press) ScreenKey(vk, false);
    static const char* const where[] = {"dropped", "window", "shell"};
    printf("%s\n", where[route <= KEY_TO_SHELL ? route : 0]);
    return 0;
}

int CmdRotate(const CtlArgs& args) {
    long long degrees;
    if (args.size() != 1 || !CtlParseNumber(args[0], degrees)) return CtlUsage("rotate");
    // The codes are single bits rather than a count of quarter turns, so 270 gives 4 and not 3. 9
    // marks other angles, such as 45 or 360, and does not reach ScreenRotate.
    uint32_t code = degrees == 0     ? 0
                    : degrees == 90  ? 1
                    : degrees == 180 ? 2
                    : degrees == 270 ? 4
                                     : 9;
    if (code == 9) return CtlFail("the screen turns to 0, 90, 180 or 270 degrees");
    if (!ScreenRotate(code)) return CtlFail("the phone refused the rotation");
    return 0;
}

int CmdScreen(const CtlArgs& args) {
    if (args.empty()) {
        ScreenPage* page = ScreenMap();
        if (!page) return CtlFail("the phone has no screen");
        int w, h;
        ScreenUserViewSize(&w, &h);
        printf("native %ux%u\nuser %dx%d\norientation %u\ndpi %u\n", page->native_width,
               page->native_height, w, h, page->orientation.load(), page->dpi);
        // Each switch is loaded on its own, so a change made during the printing can show in some
        // lines and not in others.
        for (int i = 0; i < (int)SW_COUNT; i++)
            printf("%s %u\n", kSwitches[i], page->switches[i].load());
        ScreenInputState s{};
        // When the input state cannot be read, its two lines are left out and the command still
        // succeeds.
        if (ScreenGetInputState(&s))
            printf("keys %u\nshell keys %u\n", s.capture_pid, s.shell_keys);
        return 0;
    }
    if (args[0] == "lost" && args.size() == 1) {
        ScreenPage* page = ScreenMap();
        if (!page) return CtlFail("the phone has no screen");
        // A counter rather than a flag, so each call leaves a new value even when nobody reacted
        // to the one before.
        page->lost_seq++;
        return 0;
    }
    long long value;
    // The limit is what fits a uint32_t: 0xFFFFFFFF passes and survives the cast below, while
    // 0x100000000 ends in the usage text.
    if (args[0] != "set" || args.size() != 3 || !CtlParseRange(args[2], 0, 0xFFFFFFFFll, value))
        return CtlUsage("screen");
    // Switch names must match exactly, unlike key names. The name is looked up before the screen,
    // so a misspelt switch is told as unknown even on a phone without a screen.
    for (int i = 0; i < (int)SW_COUNT; i++) {
        if (args[1] != kSwitches[i]) continue;
        if (!ScreenMap()) return CtlFail("the phone has no screen");
        ScreenSetSwitch((ScreenSwitch)i, (uint32_t)value);
        return 0;
    }
    return CtlFail("unknown switch '" + args[1] + "'");
}

CTL_COMMAND("screenshot", "screenshot FILE.png",
            "save what the screen shows as PNG, open message boxes drawn over it", CmdScreenshot);
CTL_COMMAND("touch", "touch X Y [MS]", "tap the screen at X Y, the pen held MS phone ms (0)",
            CmdTouch);
CTL_COMMAND("drag", "drag X1 Y1 X2 Y2 [MS]", "drag the pen over MS phone ms (300)", CmdDrag);
CTL_COMMAND("key", "key NAME|0xVK [down|up | hold MS]",
            "press a hardware key (left right up down enter soft1 soft2 talk end volup "
            "voldown power)",
            CmdKey);
CTL_COMMAND("rotate", "rotate 0|90|180|270", "turn the screen", CmdRotate);
CTL_COMMAND("screen", "screen [set SWITCH VALUE | lost]",
            "the screen's state and switches; mark DirectDraw surfaces lost", CmdScreen);

} // namespace
