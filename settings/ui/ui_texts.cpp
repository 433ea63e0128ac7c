// The page texts from lang.ini and the fixed text pictures, in their six styles.
#include "settings_globals.h"
#include "settings_paths.h"
#include "settings_table.h"

#include "device_queries.h"

#include "common/lang.h"
#include "common/scale.h"
#include "common/text_render.h"
#include "font/font.h"
#include "gdi/gdi.h"
#include "text/wprintf.h"
#include "text/wstring.h"

#include <cstdio>

namespace {

// Also the fallback when the translated text fails the check in LoadUiTexts, so it must itself
// hold exactly one %d.
constexpr LPCWSTR PW_WAIT_DEFAULT = u"Try again in %d s";

// Exactly one "%d" and no other conversion: safe to hand one int to the formatter.
bool IsOneNumberFormat(const WCHAR* text) {
    int numbers = 0;
    for (const WCHAR* p = text; *p; p++) {
        if (*p != u'%') continue;
        // Refuses "%%" and "%5d" as well as "%s". A percent sign at the very end sees the
        // terminating zero here and is refused too, so nothing past the text is read.
        if (p[1] != u'd') return false;
        numbers++;
        // Steps onto the d, and the loop's own increment then steps past it.
        p++;
    }
    // No number is refused just like two: "%d of %d" counts 2 and fails.
    return numbers == 1;
}

// The values index kStyles, so a new style needs its row there at the same position.
enum TextStyle { StyleA, StyleB, StyleC, StyleD, StyleE, StyleF };

// Created at the start of LoadUiTexts and deleted at its end; Render only borrows them.
struct Fonts {
    HFONT bold15, bold13, regular13;
};

struct StyleDef {
    // COLORREF keeps red in the lowest byte: 0x855032 is red 0x32, green 0x50, blue 0x85.
    COLORREF colour, background;
    UINT flags;
    bool row_high; // width measured, height RowHeight
    bool shadow;
};

// One row per TextStyle, in the same order. D and E are equal here and differ only in the font
// StyleFont gives them; B and F are equal too, but F is drawn by RenderText at its own size.
const StyleDef kStyles[] = {
    {0xFFFFFF, 0, 0, false, true},                    // A
    {0x050505, 0xC8C8C8, 0, true, false},             // B
    {0x855032, 0xFFFFFF, DT_SINGLELINE, true, false}, // C
    {0xFFFFFF, 0xDC8246, DT_SINGLELINE, true, true},  // D
    {0xFFFFFF, 0xDC8246, DT_SINGLELINE, true, true},  // E
    {0x050505, 0xC8C8C8, 0, true, false},             // F
};

// A, B and C share the bold 15 font. Render does not ask for F's font, because that style takes
// the branch with a size and weight instead.
HFONT StyleFont(const Fonts& f, TextStyle style) {
    if (style == StyleD) return f.bold13;
    if (style == StyleE) return f.regular13;
    return f.bold15;
}

// Text rendered in a style; height_override (A with the bar's height) > 0 replaces the
// measured height.
void Render(Image& image, const Fonts& fonts, TextStyle style, const WCHAR* text,
            LONG height_override = 0) {
    SettingsGlobals& g = g_settings;
    const StyleDef& s = kStyles[style];
    // A shadow needs both the style and the stored setting. The offset depends on the style alone,
    // so it is passed on even while the setting is off.
    BOOL shadow = s.shadow ? g_store.TextShadowOn : FALSE;
    LONG offset = s.shadow ? g_store.ShadowOffset : 0;
    // An override wins over the style. StyleA is not row high, so without an override its height
    // is 0 and Render ends after the first pass.
    LONG height = height_override ? height_override : (s.row_high ? g.ui.RowHeight : 0);
    ResetImage(image, FALSE);
    // The first pass gives no width or height, so that the image takes the text's own size; its
    // width is read back below for the second pass.
    if (style == StyleF) {
        RenderText(image, g.display, ScaleForDpi(18), 700, s.colour, text, s.flags, 0, 0, 0,
                   s.background, shadow, offset);
    } else {
        RenderTextWithFont(image, g.display, StyleFont(fonts, style), s.colour, text, s.flags, 0, 0,
                           0, s.background, shadow, offset);
    }
    LONG width = GetImageSize(image).cx;
    // Nothing to fit: either the style keeps its measured size, or the first pass left an image
    // without width.
    if (height <= 0 || width <= 0) return;
    // Again in a box of the measured width and the row's height.
    if (style == StyleF)
        RenderText(image, g.display, ScaleForDpi(18), 700, s.colour, text, s.flags, width, height,
                   0, s.background, shadow, offset);
    else
        RenderTextWithFont(image, g.display, StyleFont(fonts, style), s.colour, text, s.flags,
                           width, height, 0, s.background, shadow, offset);
}

// A key to look up in lang.ini, with its equals sign, and the text used by default. A null key
// means the text is not looked up there.
struct Key {
    LPCWSTR key, def;
};

// The position is the index into StateTextImages. Row 5 has no default either, so the loops in
// LoadUiTexts must go around it.
const Key kStateTexts[STATE_TEXT_COUNT] = {
    {u"s_FullScreen=", u"Full Screen"},
    {u"s_Thumbnail=", u"Thumbnail"},
    {u"s_Framed=", u"Framed"},
    {u"s_Lock=", u"Lock"},
    {u"s_Unlock=", u"Unlock"},
    {nullptr, nullptr}, // "Normal", of the text sizes
    {u"s_Glow=", u"Glow"},
    {u"s_Float=", u"Float"},
    {u"s_Active=", u"Active"},
    {u"s_DueToday=", u"Due Today"},
    {u"s_Charging=", u"Charging"},
    {nullptr, u"Pavo"},
    {u"s_PavoBT=", u"Pavo & BT"},
    {u"s_OnlyLocked=", u"Only Locked"},
    {u"s_Always=", u"Always"},
    {u"s_BTOnly=", u"BT only"},
};

// In the order of the text size option. Row 2, "Normal", also supplies state text 5.
const Key kTextSizes[5] = {
    {u"s_Smallest=", u"Smallest"}, {u"s_Smaller=", u"Smaller"}, {u"s_Normal=", u"Normal"},
    {u"s_Larger=", u"Larger"},     {u"s_Largest=", u"Largest"},
};

// The position is the category's index in the settings table, so both must be reordered together.
const Key kTitles[CATEGORY_COUNT] = {
    {u"m_General=", u"General"},
    {u"m_Power=", u"Power"},
    {u"m_Information=", u"Information"},
    {u"m_Appointment=", u"Appointment"},
    {u"m_Phone=", u"Phone"},
    {u"m_Wallpaper=", u"Wallpaper"},
    {u"m_Appearance=", u"Appearance"},
    {nullptr, u"Pavo"},
    {u"m_Feedback=", u"Feedback"},
    {u"m_Theme=", u"Theme"},
    {u"m_Language=", u"Language"},
    {u"m_Others=", u"Others"},
    {u"m_Advanced=", u"Advanced"},
    {u"m_About=", u"About"},
};

} // namespace

// Each text is either kept in a buffer for later drawing or read into a scratch buffer and
// rendered to a picture at once. The row height, the display and the shadow settings must be set
// before this runs, because Render reads them from the globals.
void LoadUiTexts() {
    SettingsGlobals& g = g_settings;
    UiTexts& t = g.texts;
    PageImages& im = g.images;
    OptionTexts& o = g.options;
    FILE* lang = OpenLangFile();
    Fonts fonts{CreateUiFont(ScaleForDpi(15), 700), CreateUiFont(ScaleForDpi(13), 700),
                CreateUiFont(ScaleForDpi(13), 400)};
    // Both are reused: a word must be rendered or formatted before the next read replaces it.
    WCHAR word[50], text[64];

    ReadLangString(lang, u"s_OK=", word, u"OK", 10);
    // "OK" becomes ", OK?", the tail of a question.
    _snwprintf(text, 64, u", %s?", word);
    Render(im.OkQuestionImage, fonts, StyleA, text);
    ReadLangString(lang, u"s_No=", word, u"No", 10);
    Render(im.NoImage, fonts, StyleB, word);
    ReadLangString(lang, u"s_Yes=", word, u"Yes", 10);
    Render(im.YesImage, fonts, StyleB, word);

    ReadLangString(lang, u"s_Save=", t.SaveText, u"Save", 10);
    Render(im.ConfirmTexts[0], fonts, StyleA, t.SaveText);
    // The same word a second time: the override makes Render draw it again at the row's height for
    // the bar, while ConfirmTexts keeps the measured height.
    Render(im.BarButtonImages[1], fonts, StyleA, t.SaveText, g.ui.RowHeight);
    ReadLangString(lang, u"s_Default=", word, u"Default", 50);
    Render(im.ConfirmTexts[1], fonts, StyleA, word);
    Render(im.BarButtonImages[2], fonts, StyleA, word, g.ui.RowHeight);

    ReadLangString(lang, u"s_Cancel=", t.CancelText, u"Cancel", 10);
    // The order left, center, right is the option index. The appointment alignment and the slider
    // position both take their labels from these names.
    ReadLangString(lang, u"s_Left=", o.AlignNames[0], u"Left", 10);
    ReadLangString(lang, u"s_Center=", o.AlignNames[1], u"Center", 10);
    ReadLangString(lang, u"s_Right=", o.AlignNames[2], u"Right", 10);
    Render(im.ConfirmTexts[2], fonts, StyleA, t.CancelText);

    ReadLangString(lang, u"s_EnterNewPw=", t.EnterNewPwText, u"Enter a new Password", 50);
    ReadLangString(lang, u"s_ReenterPw=", t.ReenterPwText, u"Re-enter the new Password", 50);
    ReadLangString(lang, u"s_EnterOldPw=", t.EnterOldPwText, u"Enter the Password to turn it off",
                   50);
    ReadLangString(lang, u"s_EnterWrongPw=", t.WrongPwText, u"Wrong Password, please re-enter", 50);
    ReadLangString(lang, u"s_PwWait=", t.PwWaitText, PW_WAIT_DEFAULT, 50);
    // The text is a format: anything but exactly one %d falls back to the default.
    if (!IsOneNumberFormat(t.PwWaitText)) StringCchCopyW(t.PwWaitText, 50, PW_WAIT_DEFAULT);
    ReadLangString(lang, u"s_SleepPavo=", t.SleepTimerTitle, u"Sleep Pavo", 50);
    ReadLangString(lang, u"s_Start=", t.SleepStartText, u"Start", 10);
    ReadLangString(lang, u"s_In=", t.InText, u"in", 10);
    ReadLangString(lang, u"s_Hour=", t.HourText, u"hour", 10);
    ReadLangString(lang, u"s_Hours=", t.HoursText, u"hours", 10);
    ReadLangString(lang, u"s_Min=", t.MinText, u"min", 10);
    ReadLangString(lang, u"s_Mins=", t.MinsText, u"mins", 10);
    ReadLangString(lang, u"s_ChangeTo=", t.ChangeToText, u"Change to", 20);
    ReadLangString(lang, u"s_Delete=", t.DeleteText, u"Delete", 10);

    ReadLangString(lang, u"s_On=", word, u"On", 50);
    Render(im.OnTextImage, fonts, StyleC, word);
    ReadLangString(lang, u"s_Off=", word, u"Off", 50);
    Render(im.OffTextImage, fonts, StyleC, word);

    ReadLangString(lang, u"s_Option=", word, u"option", 10);
    // Counts from 1 so that the array index equals the number shown: image 3 reads "option 3".
    // Element 0 is not drawn here.
    for (int n = 1; n <= OPTION_LABEL_COUNT; n++) {
        _snwprintf(text, 64, u"%s %d", word, n);
        Render(im.OptionLabelImages[n], fonts, StyleD, text);
    }

    ReadLangString(lang, u"s_Settings=", t.SettingsText, u"Settings", 50);
    ReadLangString(lang, u"s_NoService=", t.NoServiceText, u"No Service", 20);
    ReadLangString(lang, u"s_FlightMode=", t.FlightModeText, u"Flight Mode", 20);

    // Only rows 0 to 4; row 5 has to wait until the text sizes have been read.
    for (int i = 0; i < 5; i++) {
        const Key& k = kStateTexts[i];
        ReadLangString(lang, k.key, word, k.def, 50);
        Render(im.StateTextImages[i], fonts, StyleE, word);
    }
    for (int i = 0; i < 5; i++)
        ReadLangString(lang, kTextSizes[i].key, o.TextSizeNames[i], kTextSizes[i].def, 10);
    // Reuses the "Normal" just read, so this must stay after the loop that fills TextSizeNames.
    Render(im.StateTextImages[5], fonts, StyleE, o.TextSizeNames[2]);
    // Starts past row 5, whose null default would otherwise reach the %s below.
    for (int i = 6; i < STATE_TEXT_COUNT; i++) {
        const Key& k = kStateTexts[i];
        if (k.key)
            ReadLangString(lang, k.key, word, k.def, 50);
        else
            _snwprintf(word, 50, u"%s", k.def);
        Render(im.StateTextImages[i], fonts, StyleE, word);
    }

    ReadLangString(lang, u"s_Donate=", word, u"Donate", 50);
    Render(im.DonateTextImage, fonts, StyleF, word);

    ReadLangString(lang, u"s_SaveTheme=", t.SaveThemeText, u"Save Theme", 20);
    ReadLangString(lang, u"s_LoadTheme=", t.LoadThemeText, u"Load Theme", 20);
    ReadLangString(lang, u"s_SavingTheme=", t.SavingThemeText, u"Saving the current theme to...",
                   50);
    ReadLangString(lang, u"s_LoadingTheme=", t.LoadingThemeText, u"Loading theme...", 50);
    ReadLangString(lang, u"s_InvalidTheme=", t.InvalidThemeText, u"Invalid theme, missed file", 50);
    ReadLangString(lang, u"s_CheckingTheme=", t.CheckingThemeText, u"Checking theme...", 50);

    // The titles are written straight into the settings table, each cut to the table's text size.
    for (int c = 0; c < CATEGORY_COUNT; c++) {
        WCHAR* title = g.table.categories[c].title;
        if (kTitles[c].key)
            ReadLangString(lang, kTitles[c].key, title, kTitles[c].def, TABLE_TEXT_CHARS);
        else
            _snwprintf(title, TABLE_TEXT_CHARS, u"%s", kTitles[c].def);
    }

    // The file may be null here, and fclose does not accept that.
    if (lang) fclose(lang);
    // GDI objects are not freed on their own: without these calls every run would leave three
    // fonts behind.
    DeleteObject(fonts.bold15);
    DeleteObject(fonts.bold13);
    DeleteObject(fonts.regular13);
}
