// The player's track in the top band and the music bar under it, with the pressed-button
// highlight.
#include "music_controls.h"

#include "cache_text.h"
#include "common/draw.h"
#include "common/image_load.h"
#include "common/image_transform.h"
#include "common/log.h"
#include "common/scale.h"
#include "font/font.h"
#include "lock_content.h"
#include "lock_globals.h"
#include "lock_settings.h"
#include "lock_timers.h"
#include "registry/state.h"
#include "text/wprintf.h"

#include <algorithm>

namespace {

constexpr WCHAR kPavoKey[] = u"Software\\Kestrin\\Pavo";
constexpr size_t kTrackChars = 259;
constexpr COLORREF kSecondLineColour = 0xC8C8C8;

void LoadControl(LockGlobals& g, Image& image, LPCWSTR name) {
    WCHAR path[MAX_PATH];
    if (swprintf(path, MAX_PATH, u"%s\\gfx\\%s", g.InstallDir, name) < 0 ||
        !LoadImageFile(image, g.display, path, FitNone, 0, 0, FALSE))
        ResetImage(image, TRUE);
}

// One line of the track: measured on one line, cut with an ellipsis when wider than width.
void RenderTrackLine(LockGlobals& g, Image& image, const std::u16string& text, COLORREF colour,
                     LONG width) {
    const LockSettings& s = g.settings;
    LabelTextRenderer render = g.gfx.RenderLabelText;
    render(image, s.TextFontSize, 500, colour, text.c_str(), DT_SINGLELINE, 0, 0, 0,
           s.TextBackground);
    if (image.width > width)
        render(image, s.TextFontSize, 500, colour, text.c_str(), DT_SINGLELINE | DT_WORD_ELLIPSIS,
               width, s.TextFontSize, 0, s.TextBackground);
}

// Artist, title and album stacked and centred into DateImage.
void ComposeTrackLines(LockGlobals& g, const Image& title, const Image& artist,
                       const Image& album) {
    const LockSettings& s = g.settings;
    // With shadows on, neighbouring lines overlap by o, a quarter of the title's height adjusted
    // by the shadow setting. For TextShadow 2, a title 20 high and the others 16, o is 5 and the
    // height 20 + 11 + 11 = 42. The loop below agrees: artist at 0, title at 11, album at 26,
    // ending at 42. Both places must use the same o, or the last line is cut or leaves a gap.
    const LONG o = s.TextShadow ? title.height / 4 + (s.TextShadow - 2) * ScaleForDpi(2) : 0;
    const Image* lines[] = {&artist, &title, &album};
    LONG width = 0, height = title.height;
    for (const Image* line : lines)
        width = std::max(width, line->width);
    if (artist.height) height += artist.height - o;
    if (album.height) height += album.height - o;
    Image& date = g.gfx.DateImage;
    // Shadowed lines carry an alpha plane; plain ones are keyed on the background.
    const BOOL planes = title.alpha_bytes > 0;
    if (width <= 0 || height <= 0 ||
        !CreateBlankImage(date, g.display, width, height, 0, planes, 0)) {
        ResetImage(date, TRUE);
        return;
    }
    const COLORREF bg = s.TextBackground;
    // Lines narrower than the widest leave gaps beside them, which have to hold the background
    // colour to be keyed out. A COLORREF keeps red in its low byte, hence the order of the shifts.
    std::fill(date.pixels, date.pixels + (size_t)width * height,
              RgbToPixel(g.display, (BYTE)(bg & 0xFF), (BYTE)((bg >> 8) & 0xFF),
                         (BYTE)((bg >> 16) & 0xFF)));
    LONG y = 0;
    for (const Image* line : lines) {
        if (!line->height) continue;
        DrawImageOnImage(date, g.display, *line, (width - line->width) / 2, y, 0, 0, 0, 0,
                         BlitSrcCopy, AlphaOpaque);
        y += line->height - o;
    }
}

// A picture larger than the button overhangs it evenly: 60 over a button 40 wide gives -20 >> 1,
// so it starts 10 further left.
void DrawHighlightAt(LockGlobals& g, LONG x, LONG y, LONG width, LONG height) {
    const Image& p = g.gfx.PressedImage;
    // A copy at the highlight's alpha (the picture's own plane, when it has one, on top).
    DrawImageRect(p, g.display, x + ((width - p.width) >> 1), y + ((height - p.height) >> 1), 0, 0,
                  0, 0, BlitCopy, g.content.HighlightAlpha);
}

} // namespace

// Works from the widths of the loaded images, so it has to run after they are loaded. With a
// screen 240 wide, a play button of 32 and ScaleForDpi(9) at 9, PlayX is 104, d is 73, BackwardX
// is 31 and ForwardX is 177. The distance runs from left edge to left edge.
void PlaceMusicButtons(LockGlobals& g) {
    const LockGraphics& x = g.gfx;
    LockLayout& l = g.layout;
    l.PlayX = (g.ScreenWidth - x.PlayImage.width) >> 1;
    const LONG d = 2 * x.PlayImage.width + ScaleForDpi(9);
    l.BackwardX = l.PlayX - d;
    l.ForwardX = l.PlayX + d;
    l.MusicVolumeBarX = (g.ScreenWidth - x.VolumeBarOffImage.width) >> 1;
}

void LoadMusicControls(LockGlobals& g) {
    LockContent& c = g.content;
    if (c.MusicControlsLoaded) return;
    // Set before the loads, so a picture that fails is not tried again until FreeMusicControls
    // clears the flag.
    c.MusicControlsLoaded = 1;
    LockGraphics& x = g.gfx;
    LoadControl(g, x.PlayImage, u"pplay.png");
    LoadControl(g, x.PauseImage, u"ppause.png");
    LoadControl(g, x.ForwardImage, u"pforward.png");
    LoadControl(g, x.BackwardImage, u"pbackward.png");
    LoadControl(g, x.VolumeKnobImage, u"pbarbutton.png");
    LoadControl(g, x.VolumeBarOnImage, u"pbaron.png");
    LoadControl(g, x.VolumeBarOffImage, u"pbaroff.png");
    DWORD status = 1; // no value: not playing, so the play button shows
    RegistryGetDWORD(HKEY_CURRENT_USER, kPavoKey, u"Status", &status);
    c.MusicStatus = (BYTE)(status & 0xFF);
    PlaceMusicButtons(g);
}

void FreeMusicControls(LockGlobals& g) {
    LockGraphics& x = g.gfx;
    for (Image* image : {&x.PlayImage, &x.PauseImage, &x.ForwardImage, &x.BackwardImage,
                         &x.VolumeKnobImage, &x.VolumeBarOnImage, &x.VolumeBarOffImage})
        ResetImage(*image, TRUE);
    g.content.MusicControlsLoaded = 0;
}

void ShowWMPControl(LockGlobals& g) {
    LockContent& c = g.content;
    BYTE last = 0;
    if (ReadRegByte(HKEY_CURRENT_USER, SETTINGS_KEY, u"LastPavoControl", &last)) {
        c.MusicShown = last == 1;
        WriteLog(u"ShowWMPControl %d(%d)", c.MusicShown, last);
    } else {
        c.MusicShown = 1;
    }
    if (!g.settings.PavoControl) c.MusicShown = 0;
}

void UpdateMusicTitle(LockGlobals& g) {
    const LockSettings& s = g.settings;
    LockContent& c = g.content;
    LockGraphics& x = g.gfx;
    std::u16string title;
    ReadKeyText(HKEY_CURRENT_USER, kPavoKey, u"CurrentTitle", kTrackChars, title);
    if (title.empty()) {
        FreeMusicControls(g);
        ResetImage(x.DateImage, TRUE);
        UpdateDateOnly(g);
        // The user's choice is kept only from a track that was shown; a player that starts
        // empty must not overwrite it.
        if (c.MusicTitleShown)
            WriteRegByte(HKEY_CURRENT_USER, SETTINGS_KEY, u"LastPavoControl", c.MusicShown);
        // Both flags are cleared only after the write above, which needs them: MusicTitleShown
        // decides whether to store, and MusicShown is the value stored.
        c.MusicTitleShown = 0;
        c.MusicShown = 0;
        // Only lines the music hid come back; a count the user chose stays.
        if (s.PavoControl && c.AppointmentLineCount == 0 && g.call.SavedAppointmentLines) {
            c.AppointmentLineCount = g.call.SavedAppointmentLines;
            c.AppointmentFade = 0;
        }
    } else {
        const LONG width =
            (s.TopCurtain == 2 ? x.TopCurtainImage.width : g.ScreenWidth) - ScaleForDpi(6);
        LoadMusicControls(g);
        ShowWMPControl(g);
        c.MusicTitleShown = 1;
        // A title of one space counts as a track, so the controls stay loaded and MusicTitleShown
        // is set, yet the date keeps its place.
        if (title == u" ") {
            UpdateDateOnly(g);
        } else if (c.MusicShown) {
            std::u16string artist, album;
            ReadKeyText(HKEY_CURRENT_USER, kPavoKey, u"CurrentArtist", kTrackChars, artist);
            ReadKeyText(HKEY_CURRENT_USER, kPavoKey, u"CurrentAlbumName", kTrackChars, album);
            Image title_image, artist_image, album_image;
            RenderTrackLine(g, title_image, title, s.TextColour, width);
            if (!artist.empty()) RenderTrackLine(g, artist_image, artist, kSecondLineColour, width);
            if (!album.empty()) RenderTrackLine(g, album_image, album, kSecondLineColour, width);
            ComposeTrackLines(g, title_image, artist_image, album_image);
            // Saved only when it is not 0, because this runs again for the next track. With 3
            // lines the first track saves 3 and sets 0; the second finds 0 and leaves the saved 3
            // as it is.
            if (c.AppointmentLineCount) {
                g.call.SavedAppointmentLines = c.AppointmentLineCount;
                c.AppointmentLineCount = 0;
            }
        } else {
            RenderTrackLine(g, x.DateImage, title, s.TextColour, width);
            if (c.AppointmentLineCount == 0 && g.call.SavedAppointmentLines) {
                c.AppointmentFade = 0;
                c.AppointmentLineCount = g.call.SavedAppointmentLines;
            }
        }
        g.layout.DateX = (g.ScreenWidth - x.DateImage.width) / 2;
    }
    WriteLog(u"UpdateMusicTitle");
    RequestScreenTimer(g, 0);
}

void DrawMusicControls(LockGlobals& g, BYTE content_alpha) {
    LockContent& c = g.content;
    LockModes& m = g.modes;
    const LockGraphics& x = g.gfx;
    LockLayout& l = g.layout;
    // Once MusicShown is 0 the bar is still drawn until MusicFade has run down. The fade is
    // lowered at the end of this function, so returning on MusicShown alone would freeze it.
    if (!c.MusicShown && !c.MusicFade) return;
    const BYTE a = std::min(content_alpha, c.MusicFade);
    const LONG y = l.MusicBarY;
    DrawImageRect(x.ForwardImage, g.display, l.ForwardX, y, 0, 0, 0, 0, BlitCopy, a);
    DrawImageRect(x.BackwardImage, g.display, l.BackwardX, y, 0, 0, 0, 0, BlitCopy, a);
    DrawImageRect(c.MusicStatus ? x.PlayImage : x.PauseImage, g.display, l.PlayX, y, 0, 0, 0, 0,
                  BlitCopy, a);
    const LONG bw = x.PlayImage.width, bh = x.PlayImage.height;
    // The highlight calls are made whether or not a button is pressed, because the fade after a
    // release advances inside them.
    DrawPressedHighlight(g, m.PlayPressed, l.PlayX, y, bw, bh, a);
    DrawPressedHighlight(g, m.ForwardPressed, l.ForwardX, y, x.ForwardImage.width,
                         x.ForwardImage.height, a);
    DrawPressedHighlight(g, m.BackwardPressed, l.BackwardX, y, x.BackwardImage.width,
                         x.BackwardImage.height, a);

    // The player may report more than 100: the knob stays on the bar.
    const LONG volume = std::clamp<LONG>((LONG)std::min<DWORD>(c.MusicVolume, 100), 0, 100);
    // Volume 50 on a bar 180 wide fills 90. With the bar at 30 and a knob 12 wide, the knob starts
    // at 30 + 90 - 6 = 114, its middle on the end of the fill.
    const LONG fill = volume * x.VolumeBarOnImage.width / 100;
    DrawImageRect(x.VolumeBarOffImage, g.display, l.MusicVolumeBarX, l.MusicVolumeBarY, 0, 0, 0, 0,
                  BlitColorKey, std::min<BYTE>(a, 20));
    // Calls that draw a whole picture pass 0 as its width, so a fill of 0 has to be skipped or
    // silence would show a full bar.
    if (fill > 0)
        DrawImageRect(x.VolumeBarOnImage, g.display, l.MusicVolumeBarX, l.MusicVolumeBarY, fill, 0,
                      0, 0, BlitColorKey, std::min<BYTE>(a, 30));
    const Image& knob = x.VolumeKnobImage;
    l.MusicVolumeKnobX = l.MusicVolumeBarX + fill - (knob.width >> 1);
    DrawImageRect(knob, g.display, l.MusicVolumeKnobX, l.MusicVolumeKnobY, 0, 0, 0, 0, BlitColorKey,
                  a);
    DrawPressedHighlight(g, m.MusicVolumeDrag, l.MusicVolumeKnobX, l.MusicVolumeKnobY, knob.width,
                         knob.height, a);

    // Goes by the rendered subject and not by AppointmentLineCount, which UpdateMusicTitle sets to
    // 0 while the track's lines are up.
    if (x.AppointmentSubjectImages[0].width > 0) {
        const Image& mark = x.TriangleImage;
        DrawImageRect(mark, g.display, (g.ScreenWidth - mark.width) / 2,
                      l.TopBandHeight + g.sizes.StatusBarHeight - ScaleForDpi(1), 0, 0, 0, 0,
                      BlitCopy, a);
    }
    const BYTE target = c.MusicShown ? AlphaOpaque : 0;
    // The step comes after the drawing, so this frame used the old value. It is clamped as an int
    // before the cast: 4 - 8 gives -4 and becomes 0, where a BYTE would wrap to 252.
    if (c.MusicFade != target)
        c.MusicFade = c.MusicShown ? (BYTE)std::min<int>(c.MusicFade + 4, AlphaOpaque)
                                   : (BYTE)std::max<int>(c.MusicFade - 8, 0);
}

void DrawPressedHighlight(LockGlobals& g, BYTE pressed, LONG x, LONG y, LONG width, LONG height,
                          BYTE content_alpha) {
    LockContent& c = g.content;
    if (pressed) {
        c.HighlightActive = 1;
        c.HighlightAlpha = content_alpha;
        c.HighlightX = x;
        c.HighlightY = y;
        DrawHighlightAt(g, x, y, width, height);
        return;
    }
    // There is one highlight for all buttons, and its position tells whose it is. A released
    // button must therefore pass the same x and y as while pressed, and a new press elsewhere
    // takes the highlight over, ending the earlier fade.
    if (!c.HighlightActive || x != c.HighlightX || y != c.HighlightY) return;
    // The subtraction is meant to wrap. From 32 the alpha goes 25, 18, 11, 4, and then 4 - 7 wraps
    // to 253, which the next test takes as finished. Values of 0 to 6 wrap to 249 to 255, so the
    // test works only while AlphaOpaque is below 249.
    c.HighlightAlpha = (BYTE)(c.HighlightAlpha - 7);
    if (c.HighlightAlpha > AlphaOpaque) { // it went below 0
        c.HighlightActive = 0;
        c.HighlightAlpha = 0;
        return;
    }
    DrawHighlightAt(g, x, y, width, height);
}
