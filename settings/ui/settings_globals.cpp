/*
 * Holds the program's one global record and gives it its starting values, once during static
 * initialisation and again whenever ResetSettingsGlobals is called. Both ways use SetStartSizes
 * for the lengths that depend on the dpi. FillCommonHost then lets the common library read the
 * screen size and orientations straight from that record.
 */
#include "settings_globals.h"

#include "settings_log.h"

#include "common/host.h"
#include "common/scale.h"

#include <cstring>
#include <new>

SettingsGlobals g_settings;

namespace {

// PagePictures holds nothing but Images: reset them as one array.
static_assert(sizeof(PagePictures) % sizeof(Image) == 0);

void ResetImages(PageImages& images) {
    Image* image = reinterpret_cast<Image*>(static_cast<PagePictures*>(&images));
    for (size_t i = 0; i < sizeof(PagePictures) / sizeof(Image); i++)
        ResetImage(image[i], TRUE);
    // The list is not an Image, so the loop above does not reach it; it is destroyed and built
    // again in place.
    images.List.~TextList();
    new (&images.List) TextList();
}

// Sizes known before the entry point runs (static initialisation after the dpi is known).
struct StartSizes {
    // g_settings is defined earlier in this file and so is constructed first; moving this object
    // above it would let the construction undo these values.
    StartSizes() {
        SetStartSizes(g_settings.ui);
        g_settings.ui.PageState = State_Settings;
        g_settings.ui.HighlightedRow = NO_ROW;
        g_settings.ui.RedrawPending = 1;
        g_settings.ui.TickerPosition = 100.0;
    }
} g_start_sizes;

} // namespace

// Each result is stored in a BYTE, so the largest length, 20, must not scale beyond 255.
void SetStartSizes(PageUiState& ui) {
    ui.StatusBarHeight = (BYTE)ScaleForDpi(16);
    ui.HeaderRowHeight = (BYTE)ScaleForDpi(20);
    ui.SideMargin = (BYTE)ScaleForDpi(12);
    ui.ScaledPixel = (BYTE)ScaleForDpi(1);
    ui.ItemFontHeight = (BYTE)ScaleForDpi(14);
}

void ResetSettingsGlobals() {
    ResetStoreGlobals();
    ResetThemeJob(g_theme_job);
    SettingsGlobals& g = g_settings;
    memset(&g.options, 0, sizeof g.options);
    memset(&g.texts, 0, sizeof g.texts);
    memset(&g.table, 0, sizeof g.table);
    // This also wipes the start sizes and the non-zero starting values, so they are set again
    // below, after the clearing. The display is left as it is.
    memset(&g.ui, 0, sizeof g.ui);
    g.brushes = SettingsBrushes{};
    ResetImages(g.images);
    ResetSpecialPages(g.special);
    g.ui.PageState = State_Settings; // start-up sets the menu
    g.ui.HighlightedRow = NO_ROW;
    g.ui.RedrawPending = 1;
    g.ui.TickerPosition = 100.0;
    SetStartSizes(g.ui);
}

void FillCommonHost(SettingsGlobals& g) {
    InstallSettingsLog();
    // The library gets addresses, not copies, so later changes of size or orientation reach it
    // without another call, and g must outlive its use.
    g_common_host.screen_width = &g.ui.ScreenWidth;
    g_common_host.screen_height = &g.ui.ScreenHeight;
    g_common_host.device_orientation = &g.ui.DeviceOrientation;
    g_common_host.draw_orientation = &g.ui.ScreenOrientation;
}
