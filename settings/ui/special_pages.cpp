// What the three special pages share: their pictures, the page background and the
// flattening through the back buffer.
#include "special_pages.h"

#include "settings_globals.h"
#include "settings_paths.h"

#include "common/display.h"
#include "common/image_load.h"
#include "common/image_transform.h"

#include <new>

namespace {

// Supplies the steps the special pages have in common and puts their state back to its starting
// values. A loader calls MakeSpecialPageBackground for a screen-sized SpecialPageImage, stamps its
// fixed parts on it, copies it to the back buffer and then calls FlattenSpecialPage. Pictures pass
// through LoadPageGfx, and ScratchImage is a shared work area that is emptied after use.
template <size_t N> void ResetAll(Image (&images)[N]) {
    for (Image& image : images)
        ResetImage(image, TRUE);
}

} // namespace

void ResetSpecialPages(SpecialPages& pages) {
    KeypadPage& k = pages.keypad;
    WipePasswordFields(k);
    for (Image* image :
         {&k.PasswordBoxImage, &k.PasswordKeyImage, &k.PasswordPromptImage, &k.PromptBarImage})
        ResetImage(*image, TRUE);
    ResetAll(k.KeyImages);
    k.KeypadStage = k.KeypadError = k.KeypadSpacing = k.PromptFontHeight = 0;
    k.KeypadBottomRowY = 0;
    k.HeldKey = 0;
    k.WrongEntries = 0;
    k.Waiting = 0;
    k.WaitStart = k.WaitLength = 0;
    k.ShownWaitSeconds = 0;
    for (BYTE& pressed : k.KeypadPressed)
        pressed = 0;

    SleepTimerPage& t = pages.sleep;
    ResetAll(t.WheelDigitImages);
    for (Image* image : {&t.HourLabelImage, &t.HoursLabelImage, &t.MinLabelImage, &t.MinsLabelImage,
                         &t.StartTextImage, &t.WheelCoverImage, &t.SleepButtonImage})
        ResetImage(*image, TRUE);
    // With WheelStep at 0, DrawSleepTimerPage stops after the background and snapping does nothing
    // until the page is loaded again.
    t.HourOffset = t.MinuteOffset = t.WheelStep = 0;
    t.DigitCellWidth = t.WheelTop = t.WheelBottom = t.WheelCoverY = 0;
    t.StartButtonX = t.StartButtonY = t.StartTextX = t.StartTextY = 0;
    t.StartPressed = 0;

    ThemePage& m = pages.theme;
    for (Image* image :
         {&m.ThemeButtonImage, &m.SaveThemeTextImage, &m.LoadThemeTextImage, &m.ProgressOnImage,
          &m.ProgressOffImage, &m.PanelButtonImage, &m.CancelTextImage, &m.ThemeStatusImage,
          &m.ThemeFileImage, &m.ThemeMessageImage})
        ResetImage(*image, TRUE);
    m.PanelX = m.PanelY = m.PanelButtonHalfWidth = m.CancelButtonX = m.CancelButtonY = 0;
    m.SaveThemeButtonX = m.SaveThemeButtonY = m.SaveThemeTextX = m.SaveThemeTextY = 0;
    m.LoadThemeButtonX = m.LoadThemeButtonY = m.LoadThemeTextX = m.LoadThemeTextY = 0;
    m.ProgressBarX = m.ProgressBarY = 0;
    m.SaveThemePressed = m.LoadThemePressed = m.CancelPressed = 0;
    m.ThemeOverlayAlpha = 0;
}

bool LoadPageGfx(Image& image, LPCWSTR name) {
    WCHAR path[MAX_PATH];
    // Emptied before the path is built, so a failure in GfxPath or in the load cannot leave the
    // former picture in place.
    ResetImage(image, FALSE);
    return GfxPath(name, path) &&
           LoadImageFile(image, g_settings.display, path, FitNone, 0, 0, FALSE);
}

bool MakeSpecialPageBackground() {
    SettingsGlobals& g = g_settings;
    Image& page = g.images.SpecialPageImage;
    Image& scratch = g.images.ScratchImage;
    // The picture is loaded into scratch and scaled into page; a failed load skips the scaling.
    // The result is false when the blank page cannot be created either.
    bool made = LoadPageGfx(scratch, u"stbg.png") &&
                ResizeImage(page, g.display, scratch, g.ui.ScreenWidth, g.ui.ScreenHeight);
    ResetImage(scratch, TRUE);
    // Without the picture the page still has its size, black.
    if (!made)
        made = CreateBlankImage(page, g.display, g.ui.ScreenWidth, g.ui.ScreenHeight, 0, FALSE, 0);
    return made;
}

void FlattenSpecialPage() {
    SettingsGlobals& g = g_settings;
    // No file is named here: the picture comes from the back buffer, so the page must have been
    // copied there just before.
    LoadImageFile(g.images.SpecialPageImage, g.display, nullptr, FitNone, 0, 0, FALSE);
}
