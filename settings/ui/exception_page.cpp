// The Exceptions page: the programs during which the phone does not lock, each with its
// delete mark, and the removal of the tapped one.
#include "settings_globals.h"
#include "settings_paths.h"
#include "page_operations.h"

#include "common/image_load.h"
#include "common/lang.h"
#include "common/scale.h"
#include "common/text_render.h"

// Fills the shared text list with one row for each program from ExceptionRows, renders the title
// and hint pictures and sets how far the page scrolls. Each build starts over from Init and Clear,
// so no row is carried over from the last one. A deletion takes the program's name from the list's
// selection, removes it, drops the selection and builds the list again, which is how the row
// disappears.
int BuildExceptionList() {
    SettingsGlobals& g = g_settings;
    PageUiState& ui = g.ui;
    TextList& list = g.images.List;
    WCHAR path[MAX_PATH];
    if (GfxPath(u"addbutton.png", path))
        LoadImageFile(g.images.AddButtonImage, g.display, path, FitNone, 0, 0, FALSE);
    list.Init(&g.display, ui.ScreenWidth - ScaleForDpi(12), ScaleForDpi(30), ui.StatusBarHeight,
              ScaleForDpi(16), 0x050505, 0xFFFFFF, ScaleForDpi(10),
              ui.StatusBarHeight + ScaleForDpi(40), ui.ScreenWidth - ScaleForDpi(5),
              ui.ScreenWidth - ui.ScaledPixel, RGB(248, 8, 8));
    list.SetRect(0, ui.StatusBarHeight + ScaleForDpi(40), ui.ScreenWidth, ui.BottomBarTop);
    list.Clear();
    if (GfxPath(u"delete.png", path)) list.LoadRowIcon(path);
    std::vector<std::u16string> rows = ExceptionRows();
    for (const std::u16string& row : rows)
        list.AddItem(row.c_str(), row.c_str());
    list.Layout((LONG)rows.size());
    // The title and the hint show even when the list could not be read.
    FILE* lang = OpenLangFile();
    WCHAR title[MAX_PATH], hint[MAX_PATH];
    ReadLangString(lang, u"s_ExceptionEXE=", title, u"Exceptional EXEs List", MAX_PATH);
    ReadLangString(lang, u"s_ExceptionHints=", hint, u"Maximum 20 entries.", MAX_PATH);
    if (lang) fclose(lang);
    RenderText(g.images.PanelImage, g.display, ScaleForDpi(16), 700, 0xFFFFFF, title, 0, 0, 0, 0, 0,
               FALSE, 0);
    RenderText(g.images.HintImage, g.display, ScaleForDpi(12), 400, 0xFFFFFF, hint, 0, 0, 0, 0, 0,
               FALSE, 0);
    // The row count and the 30-unit row height must agree with those given to Layout and Init, or
    // the scroll range would not fit the rows.
    SetListScrollLimits(ui, (LONG)rows.size(), ScaleForDpi(30), true);
    return 1;
}

void DeleteException() {
    TextList& list = g_settings.images.List;
    WCHAR program[MAX_PATH];
    // With no row selected, or an empty name, nothing is deleted and the list is not rebuilt, but
    // the selection is still dropped.
    if (!list.GetSelectedText(program, MAX_PATH) || !program[0]) {
        list.ClearSelection();
        return;
    }
    DeleteException(program);
    list.ClearSelection();
    BuildExceptionList();
}
