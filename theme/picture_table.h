// The pictures of the default theme: one table that the generator renders and the theme test
// checks. Sizes are design pixels; a set for scale k has every picture at k times its size.
#pragma once

#include <string>
#include <vector>

namespace theme {

// The two sets built: k1 for screens below 192 dpi, k2 for 192 dpi and more.
inline constexpr int kScales[] = {1, 2};
inline constexpr int kHighDpiThreshold = 192;

enum PictureFlag : unsigned {
    kRequired = 1u << 0,      // the programs refuse to start without it
    kOpaque = 1u << 1,        // written without alpha: drawn whole, top-left pixel is background
    kJpeg = 1u << 2,          // JPEG (always opaque)
    kOnePixelStrip = 1u << 3, // shrunk to its first column and stretched: all columns equal
    kByteFrame = 1u << 4,     // the loader keeps the frame width in a byte
    kByteWidth = 1u << 5,     // the loader keeps half the whole width in a byte (knobs)
    kRowFrames = 1u << 6,     // frames are stacked rows; the row height is kept in a byte
    kBlank = 1u << 7,         // fully transparent on purpose
};

struct Picture {
    const char* path; // relative to the install folder, case as installed
    int width;
    int height;
    int frames;
    unsigned flags;
    const char* source; // SVG under theme/svg; null: the path with .svg
};

// The lock screen checks the kRequired entries in this order at start; the settings program
// checks the first 43 of them.
inline constexpr Picture kPictures[] = {
    {"gfx/topbar.png", 4, 96, 1, kRequired | kOpaque | kOnePixelStrip, nullptr},
    {"gfx/system.png", 224, 16, 1, kRequired, nullptr},
    {"gfx/arrows.png", 96, 44, 2, kRequired | kByteWidth, nullptr},
    {"gfx/vcbutton.png", 200, 30, 2, kRequired | kByteFrame, nullptr},
    {"gfx/vcbar.png", 36, 32, 4, kRequired | kRowFrames, nullptr},
    {"gfx/buttonB.png", 192, 40, 2, kRequired | kByteFrame, nullptr},
    {"gfx/buttonR.png", 240, 40, 2, kRequired | kByteFrame, nullptr},
    {"gfx/buttonL.png", 240, 40, 2, kRequired | kByteFrame, nullptr},
    {"gfx/buttons.png", 384, 40, 4, kRequired | kByteFrame, nullptr},
    {"gfx/s2earrows.png", 96, 44, 2, kRequired | kByteWidth, nullptr},
    {"gfx/ecasterik.png", 18, 18, 1, kRequired, nullptr},
    {"gfx/stbg.png", 240, 320, 1, kRequired | kOpaque, nullptr},
    {"gfx/starrow.png", 10, 16, 1, kRequired, nullptr},
    {"gfx/sttopbar.png", 4, 70, 1, kRequired | kOpaque | kOnePixelStrip, nullptr},
    {"gfx/stonoff.png", 100, 24, 2, kRequired | kByteFrame, nullptr},
    {"gfx/stlrL.png", 140, 24, 2, kRequired | kByteFrame, nullptr},
    {"gfx/stlrs.png", 48, 24, 2, kRequired | kByteFrame, nullptr},
    {"gfx/stbutton.png", 240, 32, 3, kRequired | kByteFrame, nullptr},
    {"gfx/stsystem.png", 224, 16, 1, kRequired, nullptr},
    {"gfx/stbox.png", 40, 33, 1, kRequired, nullptr},
    {"gfx/stfirstbox.png", 40, 33, 1, kRequired, nullptr},
    {"gfx/stlastbox.png", 40, 33, 1, kRequired, nullptr},
    {"gfx/sback.png", 32, 28, 1, kRequired, nullptr},
    {"gfx/exit.png", 32, 28, 1, kRequired, nullptr},
    {"gfx/ppressed.png", 44, 44, 1, kRequired, nullptr},
    {"gfx/ptbox.png", 220, 120, 1, kRequired, nullptr},
    {"gfx/ptbutton.png", 180, 36, 2, kRequired | kByteFrame, nullptr},
    {"gfx/pwbox.png", 40, 32, 1, kRequired, nullptr},
    {"gfx/pwkey.png", 80, 36, 1, kRequired, nullptr},
    {"gfx/pwasterik.png", 14, 14, 1, kRequired, nullptr},
    {"gfx/pwback.png", 26, 18, 1, kRequired, nullptr},
    {"gfx/buttonG.png", 240, 40, 2, kRequired | kByteFrame, nullptr},
    {"gfx/buttonLG.png", 240, 40, 2, kRequired | kByteFrame, nullptr},
    {"gfx/tbaron.png", 200, 12, 1, kRequired, nullptr},
    {"gfx/tbaroff.png", 200, 12, 1, kRequired, nullptr},
    {"gfx/srroll.png", 200, 160, 1, kRequired, nullptr},
    {"gfx/srcover.png", 200, 40, 1, kRequired, nullptr},
    {"gfx/subbutton.png", 16, 16, 1, kRequired, nullptr},
    {"gfx/stbuttonL.png", 400, 36, 2, kRequired, nullptr},
    {"gfx/iconfolder.png", 32, 32, 1, kRequired, nullptr},
    {"gfx/zoominout.png", 80, 40, 2, kRequired, nullptr},
    {"gfx/sarrows.png", 80, 40, 2, kRequired, nullptr},
    {"gfx/smenu.png", 32, 28, 1, kRequired, nullptr},
    {"gfx/pbutton.png", 80, 32, 1, kRequired, nullptr},

    // Lock screen, optional.
    {"gfx/notice.png", 216, 24, 9, 0, nullptr},
    {"gfx/RedCircle.png", 32, 14, 2, 0, nullptr},
    {"gfx/sliden.png", 202, 48, 1, 0, nullptr},
    {"gfx/arrows2.png", 96, 44, 2, kByteWidth, nullptr},
    {"gfx/s2earrows2.png", 96, 44, 2, kByteWidth, nullptr},
    {"gfx/arrowR.png", 48, 44, 1, kByteWidth, nullptr},
    {"gfx/triangle.png", 12, 7, 1, 0, nullptr},
    {"gfx/ftopbar.png", 220, 120, 1, 0, nullptr},
    {"gfx/conicon.png", 112, 14, 7, 0, nullptr},
    {"gfx/diverted.png", 12, 16, 1, 0, nullptr},
    {"gfx/flight.png", 60, 12, 1, 0, nullptr},
    {"gfx/ppause.png", 36, 36, 1, 0, nullptr},
    {"gfx/pplay.png", 36, 36, 1, 0, nullptr},
    {"gfx/pforward.png", 36, 36, 1, 0, nullptr},
    {"gfx/pbackward.png", 36, 36, 1, 0, nullptr},
    {"gfx/pbaroff.png", 160, 8, 1, 0, nullptr},
    {"gfx/pbaron.png", 160, 8, 1, 0, nullptr},
    {"gfx/pbarbutton.png", 16, 16, 1, 0, nullptr},
    {"gfx/battery1.png", 10, 80, 1, 0, nullptr},
    {"gfx/battery2.png", 140, 80, 1, 0, nullptr},
    {"gfx/battery3.png", 14, 80, 1, 0, nullptr},
    {"gfx/batteryg.png", 280, 80, 2, 0, nullptr},
    {"gfx/batteryc.png", 28, 80, 1, 0, nullptr},
    {"gfx/vcbg.png", 240, 320, 1, kOpaque, nullptr},
    {"gfx/buttonD.png", 240, 40, 2, kByteFrame, nullptr},
    {"gfx/unknown.png", 120, 120, 1, 0, nullptr},
    {"gfx/nopic.png", 120, 120, 1, 0, nullptr},
    {"gfx/funknown.png", 120, 120, 1, 0, nullptr},
    {"gfx/fnopic.png", 120, 120, 1, 0, nullptr},
    {"gfx/wallpaper.jpg", 240, 320, 1, kOpaque | kJpeg, nullptr},
    {"gfx/wallpaperL.jpg", 320, 240, 1, kOpaque | kJpeg, nullptr},

    // Settings program and browser, optional.
    {"gfx/stconicon.png", 112, 14, 7, kByteFrame, nullptr},
    {"gfx/stcharge.png", 24, 8, 2, kByteFrame, nullptr},
    {"gfx/stflight.png", 60, 12, 1, 0, nullptr},
    {"gfx/ptbuttonL.png", 240, 36, 2, kByteFrame, nullptr},
    {"gfx/addbutton.png", 36, 32, 1, 0, nullptr},
    {"gfx/delete.png", 24, 24, 1, 0, nullptr},
    {"gfx/add.png", 20, 20, 1, 0, nullptr},
    {"gfx/pbg.png", 240, 320, 1, kOpaque, nullptr},
    {"gfx/null.png", 16, 16, 1, kBlank, nullptr},

    // Weather strip: cell n shows condition n (cell 0 is never shown).
    {"gfx/weather/weather.png", 1240, 40, 31, 0, nullptr},

    // Clock style 1, the default: white digit images (the digits follow as a family).
    {"gfx/clock/C.png", 16, 64, 1, 0, nullptr},
    {"gfx/clock/S.png", 16, 64, 1, kBlank, nullptr},
    {"gfx/clock/A.png", 32, 64, 1, 0, nullptr},
    {"gfx/clock/P.png", 32, 64, 1, 0, nullptr},
    {"gfx/clock/M.png", 32, 64, 1, 0, nullptr},
    // One file serves both the "b" marker (blank leading hour digit) and the "B" picture drawn
    // for it: the phone's file names ignore case.
    {"gfx/clock/B.png", 40, 64, 1, kBlank, nullptr},

    // Clock style 2: digits on a background (a.png/p.png are AM/PM, D.png the separator
    // after a blanked hour digit; the digits follow as a family).
    {"gfx/bgclock/bg.png", 220, 80, 1, 0, nullptr},
    {"gfx/bgclock/C.png", 16, 64, 1, 0, nullptr},
    {"gfx/bgclock/D.png", 16, 64, 1, 0, nullptr},
    {"gfx/bgclock/S.png", 16, 64, 1, kBlank, nullptr},
    {"gfx/bgclock/B.png", 40, 64, 1, kBlank, nullptr},
    {"gfx/bgclock/a.png", 24, 14, 1, 0, nullptr},
    {"gfx/bgclock/p.png", 24, 14, 1, 0, nullptr},

    // Clock style 0: face, AM/PM marks; the hands follow as families.
    {"gfx/aclock/cc.png", 120, 120, 1, 0, nullptr},
    {"gfx/aclock/ca.png", 24, 12, 1, 0, nullptr},
    {"gfx/aclock/cp.png", 24, 12, 1, 0, nullptr},
};

// Families of same-sized pictures: "%s" in the path and the source takes each key in turn.
struct PictureFamily {
    const char* path;
    const char* keys; // separated by blanks
    int width;
    int height;
    unsigned flags;
    const char* source; // null: the path with .svg
};

inline constexpr const char* kHandPositions = "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14";

inline constexpr PictureFamily kFamilies[] = {
    {"gfx/clock/%s.png", "0 1 2 3 4 5 6 7 8 9", 40, 64, 0, nullptr},
    {"gfx/bgclock/%s.png", "0 1 2 3 4 5 6 7 8 9", 40, 64, 0, nullptr},
    // The icon codes the weather readers can map to.
    {"gfx/weather/%s.png",
     "1 3 5 6 7 8 9 10 11 12 13 14 15 16 19 20 21 22 23 25 26 28 30 32 34 36 37 43", 40, 40, 0,
     nullptr},
    // Home-screen weather: two-digit codes, and the one-digit names of the registry readers.
    {"gfx/weather/HH_WEATHER_%s.png",
     "01 02 03 04 05 06 07 08 09 10 11 12 13 14 15 16 17 18 19 20 21 22 "
     "23 24 25 26 27 28 29 30 31 32 33 34 35 36 37 38 39 40 41 42 43 44",
     48, 48, 0, nullptr},
    {"gfx/weather/HH_WEATHER_%s.png", "1 2 3 4 5 6 7 8 9", 48, 48, 0,
     "gfx/weather/HH_WEATHER_0%s.svg"},
    // Hands: position n of the first quarter (n x 6 degrees), square, pivot at the centre.
    {"gfx/aclock/ch%s.png", kHandPositions, 120, 120, 0, nullptr},
    {"gfx/aclock/cm%s.png", kHandPositions, 120, 120, 0, nullptr},
    {"gfx/aclock/cs%s.png", kHandPositions, 120, 120, 0, nullptr},
};

// One file of a set, families expanded.
struct PictureFile {
    std::string path;
    std::string source;
    int width;
    int height;
    int frames;
    unsigned flags;
};

// Every picture of a set: the table, then the families, in order.
std::vector<PictureFile> all_pictures();

// "k1" or "k2": the folder of a set under the generator's output folder.
std::string scale_folder(int scale);

// The set a phone of this dpi installs.
inline int scale_for_dpi(int dpi) {
    return dpi >= kHighDpiThreshold ? 2 : 1;
}

} // namespace theme
