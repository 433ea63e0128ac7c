// The reminder, message and task panels over a phone with the suite installed: what each
// composes onto the grown box, where the box goes and what the unloaders undo.
#include "detail_panels.h"

#include "common/image_load.h"
#include "panel_box.h"
#include "panel_fixture.h"
#include "test_pictures.h"
#include "test_text.h"
#include "text/wstring.h"

#include <deque>

namespace {

// Checks the panels by comparing pictures: a test writes a cache under one of these
// HKEY_CURRENT_USER keys, calls a loader, then renders the same text on its own and looks for it
// at a computed place on PanelBoxImage. What else the loader changed is read back from the shared
// LockGlobals. Two tests skip the registry and drive BuildPanelBox and StampPanelPicture on
// hand-made pixels. SetUp deletes the four keys, so a test starts without the values another one
// left.
const std::u16string kReminders = u"System\\State\\Shell\\Reminders";
const std::u16string kSms = u"Software\\Kestrin\\Veyra\\SMS";
const std::u16string kMail = u"Software\\Kestrin\\Veyra\\Message";
const std::u16string kTasks = u"Software\\Kestrin\\Veyra\\Tasks";

// Start has to run before G(), W() or Box() is used, since they go through gp, which is null until
// SetUp stores the globals.
struct Panels : PhoneTheme {
    LockGlobals* gp = nullptr;
    void SetUp() override {
        LockGlobals& g = Start(480, 800);
        gp = &g;
        LangTexts& t = g.gfx.texts;
        // The two hints differ in wording so that a test can tell from the rendered picture which
        // one the panel chose.
        wcscpy(t.DismissHints, u"tap here to dismiss.");
        wcscpy(t.CancelHints, u"tap here to cancel.");
        wcscpy(t.UnlockText, u"slide to unlock");
        g.gfx.NoticeFrameWidth = S(30);
        g.layout.TrackY = 700;
        RegDeleteKeyW(HKEY_CURRENT_USER, kReminders.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, kSms.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, kMail.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, kTasks.c_str());
    }
    LockGlobals& G() { return *gp; }
    const Image& Box() { return G().gfx.PanelBoxImage; }
    // Width the expected texts are rendered to. It follows the current box, so take it after the
    // loader has run; a value taken before belongs to another box or to none.
    LONG W() { return Box().width - S(16); }
    // A deque because emplace_back leaves references to its earlier elements valid. Tests hold
    // several results of Text at once, such as title, description and hint, and a vector could
    // move them when it grows.
    std::deque<Image> texts_; // kept for the test's life
    // Renders the picture with the weight, DT_ flags, width and limit the panel should have used,
    // so StampedAt checks the format along with the wording.
    const Image& Text(LPCWSTR text, LONG weight, UINT flags, LONG width, LONG limit) {
        texts_.emplace_back();
        ExpectedText(G(), texts_.back(), text, weight, flags, width, limit);
        return texts_.back();
    }
    // Writes a reminder the way the loader finds it: Active holds the id, and the id names the
    // subkey with the details. A null argument leaves its value out, which is how a missing time
    // or place is made.
    void Reminder(const std::u16string& id, LPCWSTR time, LPCWSTR location, LPCWSTR text) {
        SetText(HKEY_CURRENT_USER, kReminders, u"Active", id);
        std::u16string key = kReminders + u"\\" + id;
        if (time) SetText(HKEY_CURRENT_USER, key, u"Time", time);
        if (location) SetText(HKEY_CURRENT_USER, key, u"Location", location);
        if (text) SetText(HKEY_CURRENT_USER, key, u"Description", text);
    }
};

// The values name their source row: pixel r + 1 and, with a plane, alpha r + 20. Growing 10 rows
// to 16 adds row 5 six more times, so the value 6 stands in rows 5 to 11 and the old rows 6 to 9
// move to 12 to 15.
TEST_F(Panels, TheBoxGrowsByItsMiddleRowAndKeepsItsPlane) {
    LockGlobals& g = G();
    for (bool plane : {true, false}) {
        SCOPED_TRACE(plane);
        Image& box = g.gfx.PanelBoxImage;
        CreateBlankImage(box, g.display, 4, 10, 0, plane, AlphaOpaque);
        for (LONG r = 0; r < 10; r++)
            for (LONG c = 0; c < 4; c++) {
                box.pixels[r * 4 + c] = (WORD)(r + 1);
                if (plane) {
                    box.alpha[r * 4 + c] = (BYTE)(r + 20);
                }
            }
        box.pixels[0] = 0; // the corner key of a box without a plane
        BuildPanelBox(g, 16);
        ASSERT_EQ(box.height, 16);
        // Holds in both rounds: a box made without a plane has one after BuildPanelBox.
        ASSERT_GT(box.alpha_bytes, 0u);
        // Rows 0..4, then row 5 for the six added rows, then rows 5..9.
        const int want[16] = {1, 2, 3, 4, 5, 6, 6, 6, 6, 6, 6, 6, 7, 8, 9, 10};
        // Column 1 is read because pixel 0 was overwritten above. With a plane the alpha moves
        // along with its row, 25 for the repeated row 5.
        for (LONG r = 0; r < 16; r++) {
            EXPECT_EQ(box.pixels[r * 4 + 1], want[r]) << r;
            EXPECT_EQ(box.alpha[r * 4 + 1], plane ? want[r] - 1 + 20 : AlphaOpaque) << r;
        }
        if (!plane) {
            EXPECT_EQ(box.alpha[0], 0) << "the key stays see-through";
        }
        // 12 is less than the 16 rows reached above, and a smaller request must not shrink the
        // box.
        BuildPanelBox(g, 12); // tall enough already
        EXPECT_EQ(box.height, 16);
    }
}

// The target square is 20 by 20 at (10, 10). A longer side is cut equally at both ends, so 40 rows
// skip (40 - 20) / 2 = 10; a shorter one is centred, so 8 rows start at 10 + (20 - 8) / 2 = 16.
TEST_F(Panels, APictureIsCutFromItsMiddleAndNeverReadOutsideItself) {
    LockGlobals& g = G();
    Image& box = g.gfx.PanelBoxImage;
    CreateBlankImage(box, g.display, 60, 60, 0, FALSE, 0);
    struct Case {
        LONG w, h;
        LONG first_x, first_y; // where the picture's top-left lands in the box
        LONG source_y;         // its row drawn first
    } cases[] = {
        {20, 40, 10, 10, 10}, // tall: the middle 20 rows
        {20, 8, 10, 16, 0},   // short: centred, all its rows
        {8, 20, 16, 10, 0},   // narrow: centred
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.h);
        // 3600 is the whole 60 by 60 box, cleared so that the check below the picture does not
        // meet rows of the previous case.
        std::fill(box.pixels, box.pixels + 3600, 0);
        Image picture;
        CreateBlankImage(picture, g.display, c.w, c.h, 0, FALSE, 0);
        // The pixel value names its source row, and 0x100 + r is never 0, so a drawn pixel cannot
        // pass for the empty box.
        for (LONG r = 0; r < c.h; r++)
            for (LONG i = 0; i < c.w; i++)
                picture.pixels[r * c.w + i] = (WORD)(0x100 + r);
        StampPanelPicture(g, picture, 10, 10, 20);
        EXPECT_EQ(box.pixels[c.first_y * 60 + c.first_x], 0x100 + c.source_y);
        const LONG rows = std::min<LONG>(20, c.h), cols = std::min<LONG>(20, c.w);
        // The opposite corner closes the check: for the tall picture, box row 29 must hold 0x100 +
        // 10 + 19, which is source row 29.
        EXPECT_EQ(box.pixels[(c.first_y + rows - 1) * 60 + c.first_x + cols - 1],
                  0x100 + c.source_y + rows - 1);
        EXPECT_EQ(box.pixels[(c.first_y + rows) * 60 + c.first_x], 0) << "nothing below it";
    }
}

// With both parts the place goes in brackets on a second line; a part alone stands without
// brackets. With neither, the description moves up by the height of the title.
TEST_F(Panels, TheReminderTitleJoinsTimeAndPlace) {
    LockGlobals& g = G();
    struct Case {
        const char* name;
        LPCWSTR time, location;
        LPCWSTR title; // null: no title line
    } cases[] = {
        {"both", u"9:00 AM", u"Room 1", u"9:00 AM\r\n(Room 1)"},
        {"place only", nullptr, u"Room 1", u"Room 1"},
        {"time only", u"9:00 AM", nullptr, u"9:00 AM"},
        {"neither", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reminder does not touch a value passed as null, so without this the "place only" row
        // would still find the time written by the row before.
        RegDeleteKeyW(HKEY_CURRENT_USER, kReminders.c_str());
        Reminder(u"42", c.time, c.location, u"Team meeting");
        // Put back for each row, because a ScreenReminderPreview left over from the row before
        // could satisfy the check below.
        g.modes.ScreenState = ScreenLock;
        LoadReminderPanel(g);
        EXPECT_EQ(g.modes.ScreenState, ScreenReminderPreview);
        EXPECT_EQ(g.modes.SlideTarget, TargetReminder);
        EXPECT_EQ(g.modes.PanelFade, 2);
        EXPECT_EQ(std::u16string(g.content.ShownReminder), u"42");
        EXPECT_EQ(g.layout.PanelIconSourceX, 7 * g.gfx.NoticeFrameWidth);
        const LONG w = W(), limit = 10 * g.settings.TextFontSize;
        // Stands for a missing title: its height adds nothing, so the description is expected at
        // S(18).
        static const Image none;
        const Image& title =
            c.title ? Text(c.title, 400, DT_CENTER | DT_WORDBREAK | DT_WORD_ELLIPSIS, w, limit)
                    : none;
        if (c.title) {
            EXPECT_TRUE(StampedAt(Box(), title, S(8), S(10)));
        }
        const Image& text = Text(u"Team meeting", 400, DT_WORDBREAK | DT_WORD_ELLIPSIS, w, limit);
        EXPECT_TRUE(StampedAt(Box(), text, S(8), S(18) + title.height));
        // The hint is measured from the bottom edge, so its place does not depend on how tall the
        // title and description are.
        const Image& hint = Text(u"tap here to cancel.", 400, DT_CENTER | DT_WORDBREAK, w, limit);
        EXPECT_TRUE(StampedAt(Box(), hint, S(8), Box().height - hint.height - S(10)));
        UnloadReminderPanel(g);
    }
}

// A centred box on the 800-row screen ends below row 400, so with the track at 300 it has to move
// up until its bottom edge meets the track. With the track at 2000 there is room and it is
// centred. The icon starts two thirds of a frame left of the box's right edge, so one third hangs
// over.
TEST_F(Panels, ThePanelSitsAboveTheTrackWithItsIconOnTheCorner) {
    LockGlobals& g = G();
    g.layout.TrackY = 300; // a box of the screen's middle would reach over it
    g.gfx.NoticeImage.height = 0;
    Reminder(u"1", u"9:00", nullptr, u"x");
    LoadReminderPanel(g);
    const LockLayout& l = g.layout;
    EXPECT_EQ(l.PanelX, (480 - Box().width) / 2);
    EXPECT_EQ(l.PanelY + Box().height, 300);
    EXPECT_EQ(l.PanelIconX, l.PanelX + Box().width - 2 * g.gfx.NoticeFrameWidth / 3);
    g.layout.TrackY = 2000;
    // Loaded again with no unload between, so the loader also has to cope with a panel that is
    // already there.
    LoadReminderPanel(g);
    EXPECT_EQ(g.layout.PanelY, (800 - Box().height) / 2);
}

// The unloaders get the same made-up state without a loader having run. KnobX 99 differs from
// KnobStartX 10, so a knob that was put back can be told from one left alone.
TEST_F(Panels, UnloadersFreeTheBoxAndOnlyTheTaskPanelLeavesTheKnob) {
    LockGlobals& g = G();
    struct Case {
        void (*unload)(LockGlobals&);
        bool knob_back;
    } cases[] = {{UnloadReminderPanel, true},
                 {UnloadMessagePanel, true},
                 {UnloadMissedCallPanel, true},
                 {UnloadTaskPanel, false}};
    for (const Case& c : cases) {
        FlatImage(g.gfx.PanelBoxImage, g.display, 50, 50, 0xFFFF);
        g.layout.KnobStartX = 10;
        g.content.KnobX = 99;
        g.counts[NotifySms] = 2;
        g.content.IconFade[NotifySms] = 0;
        c.unload(g);
        EXPECT_EQ(g.gfx.PanelBoxImage.width, 0);
        EXPECT_EQ(g.content.IconFade[NotifySms], 24) << "the badge fades reset";
        EXPECT_EQ(g.content.KnobX, c.knob_back ? 10 : 99);
    }
}

// Goes from no key to a full message by adding values in steps, so that each refusal has one
// cause. A refusal must also leave ScreenState at ScreenLock.
TEST_F(Panels, AMessageNeedsItsSenderAndSubject) {
    LockGlobals& g = G();
    g.modes.MessageKind = 0;
    EXPECT_FALSE(LoadMessagePanel(g, kSms.c_str())) << "no cache";
    SetText(HKEY_CURRENT_USER, kSms, u"Subject", u"Lunch at noon?");
    EXPECT_FALSE(LoadMessagePanel(g, kSms.c_str())) << "no sender";
    EXPECT_EQ(g.modes.ScreenState, ScreenLock);
    SetText(HKEY_CURRENT_USER, kSms, u"Sender", u"Nobody Known");
    SetFileTime(HKEY_CURRENT_USER, kSms, u"Time", Time(2026, 3, 13, 8, 41));
    ASSERT_TRUE(LoadMessagePanel(g, kSms.c_str()));
    EXPECT_EQ(g.modes.ScreenState, ScreenMessagePreview);
    EXPECT_EQ(g.layout.PanelIconSourceX, NotifySms * g.gfx.NoticeFrameWidth);
    const LONG w = W(), limit = 20 * g.settings.TextFontSize;
    // No contact picture: sender and date centred over the whole width.
    const Image& sender =
        Text(u"Nobody Known", 700, DT_CENTER | DT_WORDBREAK | DT_WORD_ELLIPSIS, w, limit);
    EXPECT_TRUE(StampedAt(Box(), sender, S(8), S(10)));
    const Image& subject = Text(u"Lunch at noon?", 400, DT_WORDBREAK | DT_WORD_ELLIPSIS, w, limit);
    // The date's text is not rendered here; its height is worked out from where the subject turns
    // up. Above the subject lie S(10), the sender, S(8), the date and S(8), so taking off the
    // others leaves the date line. The start value is positive too, which is why found has to be
    // checked as well.
    LONG date_h = Box().height; // found by trying where the subject sits
    bool found = false;
    for (LONG y = S(10) + sender.height; y < Box().height && !found; y++)
        if (StampedAt(Box(), subject, S(8), y)) {
            found = true;
            date_h = y - (S(10) + sender.height + S(8)) - S(8);
        }
    EXPECT_TRUE(found);
    EXPECT_GT(date_h, 0) << "a date line between sender and subject";
}

// Beside a picture the sender's field gives up the picture's side and S(6), and DT_CENTER is
// dropped. The picture starts S(3) right of that field, level with its top.
TEST_F(Panels, AContactsPictureSitsBesideTheLeftAlignedSender) {
    LockGlobals& g = G();
    const LONG side = S(8) + 2 * g.settings.TextFontSize;
    // A single flat colour in PNG, which loses nothing, lets pixels be compared exactly. The two
    // pixels read below lie near opposite corners, so they show that the square reaches its full
    // side both ways although the file is 40 by 80.
    ASSERT_TRUE(WritePhonePicture(phone->phone, "\\face.png", SolidTestPicture(40, 80, 0x07E0),
                                  PictureFormat::Png));
    // The contact has to exist before the panel loads, and its name equals the Sender value set
    // below, which is what ties the picture to the message.
    ASSERT_EQ(TestPhoneCtl(phone->phone, {"contact", "add", "Test Contact", "+15551234",
                                          PhoneHostPath(phone->phone, "\\face.png")}),
              0);
    g.modes.MessageKind = 0;
    SetText(HKEY_CURRENT_USER, kSms, u"Subject", u"Lunch at noon?");
    SetText(HKEY_CURRENT_USER, kSms, u"Sender", u"Test Contact");
    ASSERT_TRUE(LoadMessagePanel(g, kSms.c_str()));
    const LONG w = W(), limit = 20 * g.settings.TextFontSize;
    const Image& sender =
        Text(u"Test Contact", 700, DT_WORDBREAK | DT_WORD_ELLIPSIS, w - side - S(6), limit);
    EXPECT_TRUE(StampedAt(Box(), sender, S(8), S(10)));
    // The picture right of the sender's box: its colour across the square.
    const LONG px = S(8) + sender.width + S(3), py = S(10);
    EXPECT_EQ(Box().pixels[(py + 1) * Box().width + px + 1], 0x07E0);
    EXPECT_EQ(Box().pixels[(py + side - 1) * Box().width + px + side - 1], 0x07E0);
}

TEST_F(Panels, AnEmailShowsItsAccountRightAligned) {
    LockGlobals& g = G();
    g.modes.MessageKind = 2;
    SetText(HKEY_CURRENT_USER, kMail, u"Account", u"Work");
    SetText(HKEY_CURRENT_USER, kMail, u"Sender", u"Someone");
    SetText(HKEY_CURRENT_USER, kMail, u"Subject", u"Report");
    ASSERT_TRUE(LoadMessagePanel(g, kMail.c_str()));
    EXPECT_EQ(g.layout.PanelIconSourceX, NotifyEmail * g.gfx.NoticeFrameWidth);
    const Image& account =
        Text(u"Work", 700, DT_RIGHT | DT_WORD_ELLIPSIS, W(), 20 * g.settings.TextFontSize);
    bool found = false;
    // The account's picture spans the whole W() with the text at its right end, so x is fixed at
    // S(8) and the search runs over y alone.
    for (LONG y = S(10); y < Box().height && !found; y++)
        found = StampedAt(Box(), account, S(8), y);
    EXPECT_TRUE(found);
}

// AutoMarkReadSMS decides for kind 0 and AutoMarkReadEmail for kind 2: in the third row the SMS
// option is on and the mail panel still says cancel. Slide2Dismiss removes the hint even with both
// options on.
TEST_F(Panels, TheHintFollowsTheNotificationOptions) {
    LockGlobals& g = G();
    SetText(HKEY_CURRENT_USER, kSms, u"Subject", u"s");
    SetText(HKEY_CURRENT_USER, kSms, u"Sender", u"x");
    SetText(HKEY_CURRENT_USER, kMail, u"Subject", u"s");
    SetText(HKEY_CURRENT_USER, kMail, u"Sender", u"x");
    struct Case {
        BYTE kind, slide2dismiss, sms, email;
        LPCWSTR hint; // null: none
    } cases[] = {
        {0, 0, 0, 0, u"tap here to cancel."},
        {0, 0, 1, 0, u"tap here to dismiss."},
        {2, 0, 1, 0, u"tap here to cancel."},
        {2, 0, 0, 1, u"tap here to dismiss."},
        {0, 1, 1, 1, nullptr},
    };
    for (const Case& c : cases) {
        // Reads as kind, slide and SMS digits: 201 is the third row. The email option is not part
        // of it.
        SCOPED_TRACE((int)c.kind * 100 + c.slide2dismiss * 10 + c.sms);
        g.modes.MessageKind = c.kind;
        g.settings.Slide2Dismiss = c.slide2dismiss;
        g.settings.AutoMarkReadSMS = c.sms;
        g.settings.AutoMarkReadEmail = c.email;
        ASSERT_TRUE(LoadMessagePanel(g, c.kind == 2 ? kMail.c_str() : kSms.c_str()));
        // Both wordings are looked for in each row, so a panel with the wrong hint, or with one
        // where none belongs, fails too.
        for (LPCWSTR hint : {u"tap here to cancel.", u"tap here to dismiss."}) {
            const Image& h =
                Text(hint, 400, DT_CENTER | DT_WORDBREAK, W(), 20 * g.settings.TextFontSize);
            bool want = c.hint && wcscmp(c.hint, hint) == 0;
            EXPECT_EQ((bool)StampedAt(Box(), h, S(8), Box().height - h.height - S(10)), want)
                << Narrow(hint);
        }
    }
}

// A missing TaskCount and a count of 0 are both refused. Later five tasks are cached while the
// counter says 7, so the panel has to show under the fifth line that there are more.
TEST_F(Panels, TasksListWhatTheCacheHolds) {
    LockGlobals& g = G();
    EXPECT_FALSE(LoadTaskPanel(g)) << "no cache";
    SetDword(HKEY_CURRENT_USER, kTasks, u"TaskCount", 0);
    EXPECT_FALSE(LoadTaskPanel(g));
    // Due date of Task 1, stored as eight raw bytes. The panel must take this value as no date and
    // show the subject alone.
    const DWORD no_date[2] = {0xA3DD4000, 0x0CB34557};
    for (int i = 1; i <= 5; i++) {
        // Subkeys are numbered from 1, and one digit is enough for five. Task i falls due on March
        // 12 + i, so Task 2 reads 3/14/2026.
        std::u16string key = kTasks + u"\\" + (char16_t)(u'0' + i);
        SetText(HKEY_CURRENT_USER, key, u"Subject", u"Task " + std::u16string(1, u'0' + i));
        SetDword(HKEY_CURRENT_USER, key, u"Importance", i == 2 ? 2 : 1);
        if (i == 1)
            SetRaw(HKEY_CURRENT_USER, key, u"DueDate", REG_BINARY, no_date, 8);
        else
            SetFileTime(HKEY_CURRENT_USER, key, u"DueDate", Time(2026, 3, 12 + i));
    }
    SetDword(HKEY_CURRENT_USER, kTasks, u"TaskCount", 5);
    g.counts[NotifyTask] = 7;
    g.settings.Slide2Dismiss = 1; // the task panel keeps its hint
    ASSERT_TRUE(LoadTaskPanel(g));
    EXPECT_EQ(g.modes.ScreenState, ScreenTaskPreview);
    const LONG f = g.settings.TextFontSize, w = W();
    const UINT line = DT_SINGLELINE | DT_WORD_ELLIPSIS;
    LONG y = S(10);
    const Image& first = Text(u"Task 1", 400, line, w, 2 * f);
    EXPECT_TRUE(StampedAt(Box(), first, S(8), y)) << "no date: the subject alone";
    y += first.height + S(5);
    const Image& second = Text(u"3/14/2026: Task 2", 700, line, w, 2 * f);
    EXPECT_TRUE(StampedAt(Box(), second, S(8), y)) << "importance 2: bold, with its date";
    y += (second.height + S(5)) * 4; // all lines of one height
    const Image& more = Text(u"...", 400, DT_SINGLELINE, 0, 0);
    EXPECT_TRUE(StampedAt(Box(), more, S(8), y - S(2)));
    const Image& hint = Text(u"tap here to cancel.", 400, DT_CENTER | DT_WORDBREAK, w, 2 * f);
    EXPECT_TRUE(StampedAt(Box(), hint, S(8), Box().height - hint.height - S(10)));

    // A missing subkey ends the list; the height stays that of five lines.
    const LONG full = Box().height;
    // Tasks 4 and 5 still exist and TaskCount is still 5, but the gap must not be closed: Task 4
    // may not move up into the third line, at S(10) plus two steps.
    RegDeleteKeyW(HKEY_CURRENT_USER, (kTasks + u"\\3").c_str());
    ASSERT_TRUE(LoadTaskPanel(g));
    EXPECT_EQ(Box().height, full);
    const Image& fourth = Text(u"3/16/2026: Task 4", 400, line, w, 2 * f);
    EXPECT_FALSE(StampedAt(Box(), fourth, S(8), S(10) + 2 * (first.height + S(5))));
}

// A value too long for its field must not be treated like an absent one, for which the panel
// refuses to open. The sender's 400 characters are cut to fit; the subject's 40000 take 80000
// bytes and leave it present but empty.
TEST_F(Panels, ALongSenderIsCutToItsFieldNotTakenAsMissing) {
    LockGlobals& g = G();
    g.modes.MessageKind = 0;
    SetText(HKEY_CURRENT_USER, kSms, u"Subject", u"s");
    SetText(HKEY_CURRENT_USER, kSms, u"Sender", std::u16string(400, u'a'));
    EXPECT_TRUE(LoadMessagePanel(g, kSms.c_str()));
    SetText(HKEY_CURRENT_USER, kSms, u"Subject", std::u16string(40000, u'b')); // past 64 KiB
    EXPECT_TRUE(LoadMessagePanel(g, kSms.c_str())) << "an empty subject, the panel opens";
}

} // namespace
