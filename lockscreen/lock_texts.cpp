// The interface texts from lang.ini (English defaults without the file), the few texts
// kept as images, and the owner line.
#include "lock_screen_draw.h"

#include "common/lang.h"
#include "common/text_render.h"
#include "font/font.h"
#include "gdi/gdi.h"
#include "file/crt_file.h"
#include "lock_globals.h"
#include "lock_operations.h"
#include "slider_forms.h"
#include "lock_settings.h"
#include "registry/state.h"
#include "text/wprintf.h"
#include "text/wstring.h"

#include <cstdio>
#include <iterator>

namespace {

// One text to read: its key in lang.ini including the "=", the English fallback, and the target
// buffer with its size in characters.
struct LangRow {
    LPCWSTR key;
    LPCWSTR default_text;
    WCHAR* buffer;
    int size;
};

// Relies on a local named t that refers to the LangTexts. std::size takes the size from the field
// itself and accepts only arrays, so a field turned into a pointer would not compile.
#define LANG_ROW(key, text, field)                                                                 \
    { key, text, t.field, (int)std::size(t.field) }

constexpr WCHAR kPwWaitDefault[] = u"Try again in %d s";

void ReadRows(FILE* file, const LangRow* rows, size_t count) {
    for (size_t i = 0; i < count; i++)
        ReadLangString(file, rows[i].key, rows[i].buffer, rows[i].default_text, rows[i].size);
}

// A bold text image for a button or the volume overlay.
void RenderButtonText(LockGlobals& g, Image& image, HFONT font, LPCWSTR text, COLORREF colour,
                      COLORREF background) {
    const LockSettings& s = g.settings;
    RenderTextWithFont(image, g.display, font, colour, text, DT_SINGLELINE, 0, 0, 0, background,
                       s.ShadowFlag, s.ShadowOffset);
}

} // namespace

// Guards a text from lang.ini that is later used as a format. "Wait %d s" passes; "%d of %d" has
// two numbers, and "%02d", "100%% %d" or a lone % at the end fail because the character after a %
// is not d.
bool IsOneNumberFormat(LPCWSTR text) {
    int numbers = 0;
    for (const WCHAR* p = text; *p; p++) {
        if (*p != u'%') continue;
        if (p[1] != u'd') return false;
        numbers++;
        // Steps over the d, so the loop goes on behind the whole %d.
        p++;
    }
    return numbers == 1;
}

// Reads the texts group by group into g.gfx.texts, then renders the few that are kept as images.
// InstallDir, the settings and the display must be ready beforehand: the first gives the path of
// lang.ini, the others the slider form, font size, colours and render target.
void LoadLangStrings(LockGlobals& g) {
    const LockSettings& s = g.settings;
    LangTexts& t = g.gfx.texts;
    WCHAR path[MAX_PATH];
    FILE* file = nullptr;
    // A path that does not fit leaves file null, which is treated like a missing lang.ini.
    if (swprintf(path, MAX_PATH, u"%s\\lang.ini", g.InstallDir) >= 0)
        file = _wfopen(path, u"rb"); // none: every text takes its default

    const LangRow common_rows[] = {
        LANG_ROW(u"s_In=", u"in", In),
        LANG_ROW(u"s_Day=", u"day", Day),
        LANG_ROW(u"s_Days=", u"days", Days),
        LANG_ROW(u"s_Hour=", u"hour", Hour),
        LANG_ROW(u"s_Hours=", u"hours", Hours),
        LANG_ROW(u"s_Minute=", u"minute", Minute),
        LANG_ROW(u"s_Minutes=", u"minutes", Minutes),
        LANG_ROW(u"s_NoService=", u"No Service", NoService),
        LANG_ROW(u"s_FlightMode=", u"Flight Mode", FlightMode),
        LANG_ROW(u"s_Tomorrow=", u"Tomorrow", Tomorrow),
        LANG_ROW(u"s_Yesterday=", u"Yesterday", Yesterday),
        LANG_ROW(u"s_Cancel=", u"Cancel", Cancel),
        LANG_ROW(u"s_Connected=", u"connected", Connected),
    };
    ReadRows(file, common_rows, std::size(common_rows));

    // The password texts are read whatever PasswordLock holds: the dialer and a later
    // password change use them too.
    LoadPasswordSettings(g);
    const LangRow password_rows[] = {
        LANG_ROW(u"s_EnterPw=", u"Enter Password", EnterPw),
        LANG_ROW(u"s_WrongPw=", u"Wrong Password", WrongPw),
        LANG_ROW(u"s_Emergency=", u"Emergency Call", Emergency),
        LANG_ROW(u"s_Busy=", u"busy", Busy),
        LANG_ROW(u"s_Invalid=", u"invalid", Invalid),
        LANG_ROW(u"s_Calling=", u"calling", Calling),
        LANG_ROW(u"s_S2DDismiss=", u"dismiss", S2DDismiss),
        LANG_ROW(u"s_S2DCancel=", u"cancel", S2DCancel),
        LANG_ROW(u"s_S2DView=", u"view", S2DView),
        LANG_ROW(u"s_PwWait=", kPwWaitDefault, PwWait),
    };
    ReadRows(file, password_rows, std::size(password_rows));
    // The text is a format: only one with exactly one %d and no other % is used.
    if (!IsOneNumberFormat(t.PwWait)) wcsncpy(t.PwWait, kPwWaitDefault, std::size(t.PwWait));

    // The slider form chooses the keys of the unlock, view and power-off labels.
    if (s.SliderPosition) {
        // The two slider forms have separate keys, so one lang.ini can hold the wording for both.
        // This form has no key for ViewText, which is filled from S2DView below; the password rows
        // must therefore be read before this point.
        const LangRow centred_rows[] = {
            LANG_ROW(u"s_CVyrText=", u"unlock", UnlockText),
            LANG_ROW(u"s_CS2POText=", u"power off", PowerOffText),
        };
        ReadRows(file, centred_rows, std::size(centred_rows));
        wcsncpy(t.ViewText, t.S2DView, std::size(t.ViewText) - 1);
        // wcsncpy writes no terminator when the source fills the given count, so the last
        // character is set by hand.
        t.ViewText[std::size(t.ViewText) - 1] = 0;
    } else {
        const LangRow one_way_rows[] = {
            LANG_ROW(u"s_VyrText=", u"slide to unlock", UnlockText),
            LANG_ROW(u"s_LumoText=", u"slide to view", ViewText),
            LANG_ROW(u"s_S2POText=", u"slide to power off", PowerOffText),
        };
        ReadRows(file, one_way_rows, std::size(one_way_rows));
    }
    // Runs after either branch, when the labels for the chosen slider form are in place.
    SetUnlockSlider(g);

    const LangRow call_rows[] = {
        LANG_ROW(u"s_Unknown=", u"unknown", Unknown),
        LANG_ROW(u"s_LastCall=", u"Last Call", LastCall),
        LANG_ROW(u"s_SendSMS=", u"Send a busy SMS?", SendSMS),
        LANG_ROW(u"s_BusySMSBody=", u"I'm busy right now. I'll call you back later.", BusySMSBody),
        LANG_ROW(u"s_Send=", u"Send", Send),
        LANG_ROW(u"s_S2AText=", u"slide to answer", S2AText),
        LANG_ROW(u"s_S2EAnswer=", u"answer", S2EAnswer),
        LANG_ROW(u"s_S2EEnd=", u"ignore", S2EEnd),
        LANG_ROW(u"s_Ignore=", u"Ignore", Ignore),
        LANG_ROW(u"s_HoldCall=", u"Hold Call", HoldCall),
        LANG_ROW(u"s_EndCall=", u"End Call", EndCall),
        LANG_ROW(u"s_Answer=", u"Answer", Answer),
        LANG_ROW(u"s_Vibrate=", u"Vibrate", Vibrate),
        LANG_ROW(u"s_Silent=", u"Silent", Silent),
        LANG_ROW(u"s_Volume=", u"Volume", Volume),
        LANG_ROW(u"s_System=", u"System", System),
        LANG_ROW(u"s_Ringtone=", u"Ringtone", Ringtone),
        LANG_ROW(u"s_DismissHints=", u"tap here to dismiss.", DismissHints),
        LANG_ROW(u"s_CancelHints=", u"tap here to cancel.", CancelHints),
        LANG_ROW(u"s_Owner=", u"Owner:", Owner),
    };
    ReadRows(file, call_rows, std::size(call_rows));

    // Only the images keep their conditions: they cost memory for screens that never open.
    LockGraphics& x = g.gfx;
    // One bold font serves all the button images, up to five of them, and is deleted once the last
    // is drawn.
    HFONT font = CreateTahomaFont(s.TextFontSize, 700, FALSE);
    // The Send button belongs to the busy SMS, so its image is made only when both CallerID and
    // SendBusySMS are on.
    if (s.CallerID && s.SendBusySMS)
        RenderButtonText(g, x.SendButtonImage, font, t.Send, s.TextColour, s.TextBackground);
    RenderButtonText(g, x.CancelButtonImage, font, t.Cancel, s.TextColour, s.TextBackground);
    if (s.VolumeControl) {
        // The volume texts are always white on black and do not follow TextColour and
        // TextBackground.
        RenderButtonText(g, x.VibrateTextImage, font, t.Vibrate, 0xFFFFFF, 0);
        RenderButtonText(g, x.SilentTextImage, font, t.Silent, 0xFFFFFF, 0);
        RenderButtonText(g, x.VolumeTextImage, font, t.Volume, 0xFFFFFF, 0);
    }
    DeleteObject(font);

    // Must come after the call rows, because the line begins with the Owner text read there.
    UpdateOwnerLine(g);
    // file is null when lang.ini could not be opened, and fclose must not be given a null pointer.
    if (file) fclose(file);
}

// Builds the owner line from the system's owner data and places its image. With ShowOwnerInfo off,
// the image and its position stay as they are.
void UpdateOwnerLine(LockGlobals& g) {
    const LockSettings& s = g.settings;
    if (!s.ShowOwnerInfo) return;
    // A name of 50 and a phone of 30 characters with " (" and ")" make 83, which fits owner. In
    // line that leaves 37 characters for the Owner label, after the space and the terminator. The
    // name "Ann" with the phone "555" gives "Owner: Ann (555)", and without a phone "Owner: Ann".
    WCHAR name[51] = u"", phone[31] = u"", owner[91] = u"", line[122] = u"";
    RegistryGetString(HKEY_CURRENT_USER, u"ControlPanel\\Owner", u"Name", name, 51);
    RegistryGetString(HKEY_CURRENT_USER, u"ControlPanel\\Owner", u"Telephone", phone, 31);
    // Registry texts are cut at the line's size, never written past it.
    if (phone[0])
        swprintf(owner, std::size(owner), u"%s (%s)", name, phone);
    else
        swprintf(owner, std::size(owner), u"%s", name);
    Image& image = g.gfx.OwnerImage;
    // With no owner data the image is reset, so a line drawn earlier does not stay on the screen.
    if (owner[0]) {
        swprintf(line, std::size(line), u"%s %s", g.gfx.texts.Owner, owner);
        RenderText(image, g.display, g.sizes.StatusFontSize, 400, 0xC8C8C8, line, DT_SINGLELINE, 0,
                   0, 0, s.TextBackground, s.ShadowFlag, s.ShadowOffset);
    } else {
        ResetImage(image, TRUE);
    }
    // Puts the image into the bottom right corner. This has to follow the rendering, which sets
    // the size: an image 200 wide on a screen of 480 starts at x 280.
    g.layout.OwnerX = g.ScreenWidth - image.width;
    g.layout.OwnerY = g.ScreenHeight - image.height;
}
