// The interface texts from lang.ini, the texts kept as images and the owner line.
#include "common/text_render.h"
#include "font/font.h"
#include "lock_operations.h"
#include "lock_screen_draw.h"
#include "phone_theme.h"
#include "registry/state.h"

#include <cstdio>
#include <string>

namespace {

// The alias only gives these tests a suite name of their own; the fixture is PhoneTheme unchanged.
typedef PhoneTheme Texts;

// The texts are plain character arrays. Turned into strings they are compared by content, where
// EXPECT_EQ on the arrays would compare addresses.
std::u16string T(const WCHAR* text) {
    return text;
}

TEST_F(Texts, WithoutALanguageFileEveryTextIsEnglish) {
    LockGlobals& g = Start();
    // An earlier test may have left a file. The result is ignored, as there may be none to remove.
    std::remove((Install() + "/lang.ini").c_str());
    LoadLangStrings(g);
    const LangTexts& t = g.gfx.texts;
    EXPECT_EQ(T(t.In), u"in");
    EXPECT_EQ(T(t.NoService), u"No Service");
    EXPECT_EQ(T(t.EnterPw), u"Enter Password") << "read even with the password lock off";
    EXPECT_EQ(T(t.UnlockText), u"slide to unlock");
    EXPECT_EQ(T(t.ViewText), u"slide to view");
    EXPECT_EQ(T(t.PowerOffText), u"slide to power off");
    EXPECT_EQ(T(t.S2AText), u"slide to answer") << "read even without the caller screen";
    EXPECT_EQ(T(t.BusySMSBody), u"I'm busy right now. I'll call you back later.");
    EXPECT_EQ(T(t.Owner), u"Owner:");
}

// One file is read twice, because the slider position decides which keys are used: 0 takes
// s_VyrText and s_LumoText, 1 takes s_CVyrText and s_S2DView.
TEST_F(Texts, LinesOfTheLanguageFile) {
    WriteLangFile(Install() + "/lang.ini", u"s_In=\r\n"
                                           u"xs_Day=Tag\r\n"
                                           u"s_Cancel=Abbrechen jetzt\r\n"
                                           u"s_EnterPw=Kennwort\r\n"
                                           u"s_Ringtone=Klingelton\r\n"
                                           u"s_VyrText=entsperren\r\n"
                                           u"s_LumoText=ansehen\r\n"
                                           u"s_S2DView=zeigen\r\n"
                                           u"s_CVyrText=auf\r\n");
    struct Row {
        BYTE slider_position;
        std::u16string unlock, view;
    } rows[] = {{0, u"entsperren", u"ansehen"}, {1, u"auf", u"zeigen"}};
    for (const Row& r : rows) {
        LockGlobals& g = Start();
        g.settings.SliderPosition = r.slider_position;
        // Set to another target first, so that the reset to TargetNone by LoadLangStrings can be
        // seen.
        g.modes.SlideTarget = TargetMessage;
        LoadLangStrings(g);
        const LangTexts& t = g.gfx.texts;
        EXPECT_EQ(T(t.In), u"") << "a key with nothing after it is an empty text";
        EXPECT_EQ(T(t.Day), u"Tag") << "a key inside a longer one still matches";
        EXPECT_EQ(T(t.Cancel), u"Abbrechen") << "cut to its nine characters";
        EXPECT_EQ(T(t.EnterPw), u"Kennwort");
        EXPECT_EQ(T(t.Ringtone), u"Klingelton");
        EXPECT_EQ(T(t.UnlockText), r.unlock);
        EXPECT_EQ(T(t.ViewText), r.view);
        EXPECT_EQ(g.modes.SlideTarget, TargetNone) << "the slider back to plain unlocking";
    }
    // Later tests share the install folder, so the file must not outlive this one.
    std::remove((Install() + "/lang.ini").c_str());
}

// An image is built only if its screen is enabled, and a width of 0 means it was not. The caller
// screen alone does not need the send button; it comes when busy SMS is on as well. The cancel
// button is there in every row.
TEST_F(Texts, ImagesOnlyForTheScreensThatUseThem) {
    struct Row {
        BYTE caller_id, busy_sms, volume;
        bool send, volume_texts;
    } rows[] = {
        {0, 0, 0, false, false},
        {1, 0, 0, false, false},
        {1, 1, 0, true, false},
        {0, 0, 1, false, true},
    };
    for (const Row& r : rows) {
        LockGlobals& g = Start();
        g.settings.CallerID = r.caller_id;
        g.settings.SendBusySMS = r.busy_sms;
        g.settings.VolumeControl = r.volume;
        LoadLangStrings(g);
        EXPECT_GT(g.gfx.CancelButtonImage.width, 0);
        EXPECT_EQ(g.gfx.SendButtonImage.width > 0, r.send);
        EXPECT_EQ(g.gfx.VibrateTextImage.width > 0, r.volume_texts);
        EXPECT_EQ(g.gfx.VolumeTextImage.width > 0, r.volume_texts);
    }
}

// The number goes in brackets after the name. An empty name leaves its place empty, hence the two
// spaces in the second row. A name that does not fit counts as missing, and with no number either
// there is no line.
TEST_F(Texts, OwnerLine) {
    struct Row {
        const WCHAR *name, *phone;
        const WCHAR* line; // null: no owner line
    } rows[] = {
        {u"Ann Lee", u"+44 123", u"Owner: Ann Lee (+44 123)"},
        {u"", u"+44 123", u"Owner:  (+44 123)"},
        {u"Ann Lee", u"", u"Owner: Ann Lee"},
        {u"", u"", nullptr},
        {u"a name far longer than the fifty characters the line has room for", u"",
         nullptr}, // too long to read: no name
    };
    for (const Row& r : rows) {
        LockGlobals& g = Start();
        // Both values are written in every row, even when empty, so the previous owner's details
        // cannot leak into this one.
        RegistrySetString(HKEY_CURRENT_USER, u"ControlPanel\\Owner", u"Name", r.name);
        RegistrySetString(HKEY_CURRENT_USER, u"ControlPanel\\Owner", u"Telephone", r.phone);
        g.settings.ShowOwnerInfo = 1;
        // Seven characters: the six of the label and the closing zero. The label is set directly,
        // so this test does not depend on a language file.
        std::copy_n(u"Owner:", 7, g.gfx.texts.Owner);
        UpdateOwnerLine(g);
        const Image& owner = g.gfx.OwnerImage;
        if (!r.line) {
            EXPECT_EQ(owner.width, 0);
            continue;
        }
        // The expected line is rendered by the library with the status font size, and the sizes
        // are compared. A different text or font would show as a different width or height.
        Image want;
        RenderText(want, g.display, g.sizes.StatusFontSize, 400, 0xC8C8C8, r.line, DT_SINGLELINE, 0,
                   0, 0, 0, FALSE, 0);
        EXPECT_EQ(owner.width, want.width);
        EXPECT_EQ(owner.height, want.height);
        // The position follows from the image size, so the line sits flush with the right and
        // bottom edges of the 480 × 800 screen.
        EXPECT_EQ(g.layout.OwnerX, 480 - owner.width) << "the bottom right corner";
        EXPECT_EQ(g.layout.OwnerY, 800 - owner.height);
    }
}

// A file in which no key can be found must act like a missing one: every text checked here falls
// back to English.
TEST_F(Texts, GarbageLanguageFileGivesTheDefaults) {
    {
        // The inner block closes the stream, so that all bytes are on disk before LoadLangStrings
        // reads them.
        std::ofstream out(Install() + "/lang.ini", std::ios::binary);
        for (int i = 0; i < 3001; i++)
            out.put((char)(i * 37 + 11)); // odd length, no lines
    }
    LockGlobals& g = Start();
    LoadLangStrings(g);
    EXPECT_EQ(T(g.gfx.texts.UnlockText), u"slide to unlock");
    EXPECT_EQ(T(g.gfx.texts.Owner), u"Owner:");
    std::remove((Install() + "/lang.ini").c_str());
}

} // namespace
