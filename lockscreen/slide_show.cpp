// The wallpaper settings read as pictures or slide-show folders. An open search over a
// folder's "*.jpg" files is the slide show's cursor; the service's timer moves it on.
#include "common/file_kinds.h"
#include "common/log.h"
#include "file/find.h"
#include "lock_content.h"
#include "lock_globals.h"
#include "lock_screen_draw.h"
#include "lock_timers.h"
#include "text/wprintf.h"
#include "text/wstring.h"
#include "time/time.h"

#include <cstdlib>

namespace {

bool IsPictureName(LPCWSTR name) {
    return HasBmpExtension(name) || HasJpgExtension(name) || HasPngExtension(name) ||
           HasGifExtension(name);
}

// One orientation's setting, default file and slide show.
struct Slides {
    WCHAR* setting;
    LPCWSTR default_file;
    HANDLE& find;
    BYTE& on;
    WCHAR* current;
    LPCWSTR log_format;
};

Slides Portrait(LockGlobals& g) {
    LockGraphics& x = g.gfx;
    return {g.settings.Wallpaper, u"wallpaper.jpg",       x.SlideFindPortrait,
            x.SlideShowPortrait,  x.CurrentSlidePortrait, u"P Directory:%s %d"};
}

Slides Landscape(LockGlobals& g) {
    LockGraphics& x = g.gfx;
    return {g.settings.WallpaperL, u"wallpaperL.jpg",       x.SlideFindLandscape,
            x.SlideShowLandscape,  x.CurrentSlideLandscape, u"L Directory:%s %d"};
}

void CloseSearch(HANDLE& find) {
    if (find && find != INVALID_HANDLE_VALUE) FindClose(find);
    find = 0;
}

// The folder of the setting with its trailing separator; false when it does not fit.
bool FolderOf(const WCHAR* setting, WCHAR* folder) {
    const size_t n = wcslen(setting);
    const bool ends = n && (setting[n - 1] == u'\\' || setting[n - 1] == u'/');
    return swprintf(folder, WALLPAPER_PATH_CHARS, ends ? u"%s" : u"%s\\", setting) >= 0;
}

bool OpenSearch(const Slides& s, WIN32_FIND_DATAW& data) {
    CloseSearch(s.find);
    WCHAR folder[WALLPAPER_PATH_CHARS], pattern[WALLPAPER_PATH_CHARS];
    if (!FolderOf(s.setting, folder) ||
        swprintf(pattern, WALLPAPER_PATH_CHARS, u"%s*.jpg", folder) < 0)
        return false;
    HANDLE h = FindFirstFileW(pattern, &data);
    if (h == INVALID_HANDLE_VALUE) return false;
    s.find = h;
    return true;
}

// Moves the search on n pictures; whether the last move found one (true for n 0).
bool Advance(const Slides& s, WIN32_FIND_DATAW& data, int n) {
    bool found = true;
    for (int i = 0; i < n; i++)
        found = FindNextFileW(s.find, &data) != 0;
    return found;
}

void TakeSlide(const Slides& s, const WIN32_FIND_DATAW& data) {
    WCHAR folder[WALLPAPER_PATH_CHARS];
    FolderOf(s.setting, folder);
    if (swprintf(s.current, SLIDE_PATH_CHARS, u"%s%s", folder, data.cFileName) < 0) {
        s.current[0] = 0; // a path that does not fit names no picture
        s.on = 0;
        return;
    }
    s.on = 1;
}

void OpenSlideShow(LockGlobals& g, const Slides& s) {
    CloseSearch(s.find);
    if (!s.setting[0] &&
        swprintf(s.setting, WALLPAPER_PATH_CHARS, u"%s\\gfx\\%s", g.InstallDir, s.default_file) < 0)
        s.setting[0] = 0;
    if (!s.setting[0] || IsPictureName(s.setting)) return;
    WIN32_FIND_DATAW data{};
    if (OpenSearch(s, data)) {
        if (g.settings.WallpaperRandom) {
            const DWORD tick = GetTickCount();
            srand(tick);
            const int n = (rand() + (int)(tick & 10)) % 10;
            // Fewer pictures than n, or n 0: the first picture.
            if (n == 0 || !Advance(s, data, n)) OpenSearch(s, data);
        }
        if (s.find) TakeSlide(s, data);
    }
    WriteLog(s.log_format, s.current, s.on);
}

// Moves the slide show on k pictures; past the last it starts again from the first, which
// counts as the first of the k.
void StepSlides(const Slides& s, int k) {
    WIN32_FIND_DATAW data{};
    if (s.find && Advance(s, data, k)) {
        TakeSlide(s, data);
        return;
    }
    if (!OpenSearch(s, data)) {
        s.on = 0;
        return;
    }
    if (!Advance(s, data, k - 1) && !OpenSearch(s, data)) {
        s.on = 0;
        return;
    }
    TakeSlide(s, data);
}

} // namespace

void UpdateWallpaper(LockGlobals& g) {
    LockSettings& s = g.settings;
    WriteLog(u"UpdateWallpaper %s(%s)", s.Wallpaper, s.WallpaperL);
    g.gfx.SlideShowPortrait = 0;
    g.gfx.SlideShowLandscape = 0;
    OpenSlideShow(g, Portrait(g));
    OpenSlideShow(g, Landscape(g));
}

void NextSlide(LockGlobals& g) {
    const bool landscape = g.DrawOrientation == 1 || g.DrawOrientation == 4;
    const Slides s = landscape ? Landscape(g) : Portrait(g);
    if (!s.on) return;
    int k = 1;
    if (g.settings.WallpaperRandom) {
        const DWORD tick = GetTickCount();
        srand(tick);
        k = ((int)(tick & 10) + rand()) % 10 + 1;
    }
    StepSlides(s, k);
    LoadWallpaper(g);
    WriteLog(u"Change Wallpaper");
    RequestScreenTimer(g, 0);
}
