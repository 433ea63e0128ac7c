// The Language page: the forty languages under their names as lang.ini spells them, and
// the change to the tapped one.
#include "settings_globals.h"
#include "settings_paths.h"
#include "page_operations.h"

#include "common/lang.h"
#include "common/scale.h"
#include "common/text_render.h"

// ScrollMin 0 marks a list that fits, which ScrollPage refuses to move. The offset is reset just
// in that case and on request; a scrolling list keeps it.
void SetListScrollLimits(PageUiState& ui, LONG rows, LONG row_height, bool reset_offset) {
    // One row more than the list holds: 40 rows of 30 give 1230. On a screen 800 high ScrollMin
    // becomes 800 - 1230 - 200 = -630 and the bar's range -830.
    LONG height = (rows + 1) * row_height;
    if (height < ui.ButtonBarTop) {
        ui.ScrollMin = 0;
        if (reset_offset) ui.ScrollOffset = 0;
        return;
    }
    ui.ScrollMin = ui.ScreenHeight - height - ui.ScreenHeight / 4;
    ui.OverscrollMargin = ui.ScreenHeight / 4;
    ui.ScrollBarRange = ui.ScrollMin - ui.OverscrollMargin;
}

// Must run before DrawLanguagePage, which draws List and takes its title from PanelImage; the
// exception page uses the same two.
int BuildLanguageList() {
    SettingsGlobals& g = g_settings;
    PageUiState& ui = g.ui;
    TextList& list = g.images.List;
    list.Init(&g.display, ui.ScreenWidth - ScaleForDpi(12), ScaleForDpi(30), ui.StatusBarHeight,
              ScaleForDpi(16), 0x050505, 0xFFFFFF, ScaleForDpi(20),
              ui.StatusBarHeight + ScaleForDpi(40), ui.ScreenWidth - ScaleForDpi(5),
              ui.ScreenWidth - ui.ScaledPixel, RGB(82, 112, 246));
    list.SetRect(0, ui.StatusBarHeight + ScaleForDpi(40), ui.ScreenWidth, ui.BottomBarTop);
    list.Clear();
    FILE* lang = OpenLangFile();
    for (const auto& [english, shown] : LanguageRows(lang))
        list.AddItem(english.c_str(), shown.c_str());
    list.Layout(LANGUAGE_COUNT);
    WCHAR title[MAX_PATH];
    ReadLangString(lang, u"s_ChangeLanguage=", title, u"Change Language", MAX_PATH);
    RenderText(g.images.PanelImage, g.display, ScaleForDpi(16), 700, 0xFFFFFF, title, 0, 0, 0, 0, 0,
               FALSE, 0);
    // Rows and title share this handle, so it closes after both; fclose must not be given null.
    if (lang) fclose(lang);
    SetListScrollLimits(ui, LANGUAGE_COUNT, ScaleForDpi(30), false);
    return 1;
}

void ChangeLanguage() {
    TextList& list = g_settings.images.List;
    WCHAR english[MAX_PATH];
    // Without a selected row there is no language to change to.
    if (!list.GetSelectedText(english, MAX_PATH)) return;
    ChangeLanguageTo(english);
    list.ClearSelection();
}
