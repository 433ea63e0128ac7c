// The lock screen's theme images, brushes, prepared texts, slider labels, text renderers
// and wallpaper. Loaded once at start-up (the owner line and the wallpaper again on
// change); the painters only draw what is prepared here.
#pragma once

#include "base/types.h"
#include "common/display.h"
#include "common/image.h"
#include "label_render.h"
#include "protocol/suite_texts.h"
#include "slider_label.h"

constexpr int CLOCK_IMAGE_COUNT = 15;
constexpr int APPOINTMENT_LINES = 6;
constexpr int NOTIFY_KIND_COUNT = 9;
constexpr size_t SLIDE_PATH_CHARS = 260;

// The credit line: the product and version, then the product's web address.
inline constexpr WCHAR kCreditText[] = u"veyra v2.30  ";
inline constexpr const WCHAR* kWebAddress = PRODUCT_WEB_ADDRESS;

// The interface texts of lang.ini, each in a buffer of its maximum size (terminator
// included). The slider and power-off labels take the key the slider form chooses.
struct LangTexts {
    WCHAR In[10], Day[10], Days[10], Hour[10], Hours[10], Minute[10], Minutes[10];
    WCHAR NoService[20], FlightMode[20], Tomorrow[10], Yesterday[10], Cancel[10];
    WCHAR Connected[20];
    WCHAR EnterPw[30], WrongPw[30], Emergency[30], Busy[20], Invalid[20], Calling[20];
    WCHAR S2DDismiss[20], S2DCancel[20], S2DView[20];
    WCHAR UnlockText[30], ViewText[30], PowerOffText[30];
    WCHAR Unknown[20], LastCall[30], SendSMS[30], BusySMSBody[260], Send[10];
    WCHAR S2AText[30], S2EAnswer[20], S2EEnd[20], Ignore[10], HoldCall[20], EndCall[20];
    WCHAR Answer[20];
    WCHAR PwWait[40]; // exactly one %d: the seconds left
    WCHAR Vibrate[30], Silent[30], Volume[30], System[30], Ringtone[30];
    WCHAR DismissHints[30], CancelHints[30], Owner[30];
};

struct LockGraphics {
    // ---- Theme images of the main screen ----
    Image TopBarImage;     // topbar.png: the curtains' colour strip
    Image TopCurtainImage; // topbar.png one pixel wide at the band's height, or ftopbar.png
    Image BottomCurtainImage;
    Image PressedImage;     // ppressed.png
    Image StatusStripImage; // system.png
    Image NoticeImage;      // notice.png: one cell per notification kind
    LONG NoticeFrameWidth = 0;
    Image BadgeCircleImage; // RedCircle.png: one digit and two digits side by side
    LONG BadgeWidth = 0;
    Image TriangleImage;
    Image KnobImage;  // arrows.png (or arrows2.png): two knob frames side by side
    Image TrackImage; // sliden.png, or an invisible strip that still gives the width
    Image ConnectionIconsImage;
    LONG ConnectionIconWidth = 0;

    // ---- Brushes in the Display's pixel format ----
    Brush CurtainBrush, StatusBarBrush, PadBlueBrush, PadRedBrush;

    // ---- Prepared texts ----
    LangTexts texts{};
    Image CreditImage; // the product name and web address, scrolled once after start
    LONG CreditTailWidth = 0;
    Image OwnerImage;
    Image SendButtonImage, CancelButtonImage;
    Image VibrateTextImage, SilentTextImage, VolumeTextImage;
    Image BadgeImages[NOTIFY_KIND_COUNT];

    // ---- The slider labels and the text renderers chosen at start-up ----
    SliderLabel StartLabel, EndLabel;
    LabelTextRenderer RenderLabelText = RenderTextPlain;
    LabelTextFontRenderer RenderLabelTextWithFont = RenderTextPlainWithFont;

    // ---- Content images the layout and the painters read (built by their own code) ----
    BYTE ClockKind = 1; // 0 analog, 1 digit images, 2 digits on a background
    Image ClockImages[CLOCK_IMAGE_COUNT];
    BYTE ClockImageCount = 0;
    Image ClockBackgroundImage, AmPmImage;
    BYTE AmPmShown = 0;
    LONG ClockHeight = 0;
    Image DateImage, AlarmImage;
    Image WeatherIconImage, WeatherTextImage;
    Image AppointmentSubjectImages[APPOINTMENT_LINES], AppointmentTimeImages[APPOINTMENT_LINES];
    Image LastCallTitleImage, LastCallNameImage, LastCallTimeImage;
    Image PlayImage, VolumeBarOffImage, VolumeKnobImage; // the music bar
    Image PauseImage, ForwardImage, BackwardImage, VolumeBarOnImage;
    Image VolumeBarImage, VolumeButtonImage; // the volume overlay
    Image CallerPictureImage;
    Image PadKeyImage, PadBoxImage, PadBandImage, PadPromptImage;
    Image DialerStatusImage, DialNumberImage, IgnoreLabelImage;
    Image PanelBoxImage;
    Image ButtonsImage; // buttons of the dialer, caller screen and prompts, frames side by side
    LONG ButtonsFrameWidth = 0; // a whole int: a wide button picture must not wrap
    Image BatteryLeftImage, BatteryBodyImage, BatteryRightImage;

    // ---- The wallpaper ----
    Image WallpaperImage; // screen-sized still picture, or an animation's frames side by side
    UINT WallpaperFrameCount = 0;
    UINT WallpaperFrameWidth = 0;
    DWORD LastGifTick = 0;
    BYTE AlbumShown = 0;
    BYTE SlideShowPortrait = 0, SlideShowLandscape = 0;
    HANDLE SlideFindPortrait = 0, SlideFindLandscape = 0; // the slide shows' cursors
    WCHAR CurrentSlidePortrait[SLIDE_PATH_CHARS] = u"";
    WCHAR CurrentSlideLandscape[SLIDE_PATH_CHARS] = u"";
    Image ScratchImage;
};
