// The missed-call panel over the phone's call log: which calls it lists, their names,
// pictures and times, and the "..." of a longer list.
#include "detail_panels.h"

#include "common/image_load.h"
#include "panel_box.h"
#include "panel_fixture.h"
#include "test_pictures.h"
#include "test_text.h"
#include "text/wstring.h"

#include <deque>
#include <sstream>

namespace {

// Rings calls on a test phone at chosen times, loads the panel from the resulting call log and
// compares its box with texts and pictures rendered here. SetUp empties the log and freezes the
// phone's clock; each test then rings its calls oldest first and sets the clock to a "now" before
// loading, as the time texts depend on it. Name and When render the expected lines, and the tests
// walk down the box with a running y that repeats the panel's spacing.
struct MissedCalls : PhoneTheme {
    LockGlobals* gp = nullptr;
    // A deque, because Name and When hand out references into it that must stay valid while later
    // texts are added; a vector could move its elements.
    std::deque<Image> texts;
    void SetUp() override {
        LockGlobals& g = Start(480, 800);
        gp = &g;
        LangTexts& t = g.gfx.texts;
        wcscpy(t.DismissHints, u"tap here to dismiss.");
        wcscpy(t.Yesterday, u"Yesterday");
        wcscpy(t.Unknown, u"unknown");
        g.gfx.NoticeFrameWidth = S(30);
        g.layout.TrackY = 790;
        // Calls left from another test would take up rows and shift the expected ones.
        Ctl({"calllog", "clear"});
        Ctl({"clock", "freeze"});
    }
    void TearDown() override {
        Ctl({"clock", "run"});
        PhoneTheme::TearDown();
    }
    void Ctl(const std::vector<std::string>& args) {
        ASSERT_EQ(TestPhoneCtl(phone->phone, args), 0) << args[0];
    }
    // A call rung at that local time, then as the steps say.
    void Call(const char* when, std::vector<std::string> ring, const char* end = "hangup") {
        // The clock is set before the ring, since the panel's time text comes from when the call
        // rang.
        Ctl({"clock", "set", when});
        ring.insert(ring.begin(), {"call", "incoming"});
        Ctl(ring);
        // Anything but "answer" leaves the call unanswered, so the hangup below makes it a missed
        // one; the same hangup ends an answered call.
        if (std::string(end) == "answer") Ctl({"call", "answer"});
        Ctl({"call", "hangup"});
    }
    // Side of the square picture. With a font size of 14 and S leaving numbers unscaled it is 2 *
    // 14 + 8 = 36, so in a box 200 wide PictureX gives 200 - 36 - 8 = 156.
    LONG Side() { return 2 * gp->settings.TextFontSize + S(8); }
    LONG PictureX() { return gp->gfx.PanelBoxImage.width - Side() - S(8); }
    const Image& Name(const std::u16string& text) {
        texts.emplace_back();
        // The S(16) keeps S(8) free on the left and S(8) before the picture; a longer name ends in
        // an ellipsis.
        ExpectedText(*gp, texts.back(), text.c_str(), 400, DT_SINGLELINE | DT_WORD_ELLIPSIS,
                     PictureX() - S(16), 2 * gp->settings.TextFontSize);
        return texts.back();
    }
    const Image& When(LPCWSTR text) {
        texts.emplace_back();
        ExpectedText(*gp, texts.back(), text, 400, DT_SINGLELINE, 0, 0);
        return texts.back();
    }
    // The gfx picture as the panel loads it, its middle pixel.
    WORD GfxMiddle(const char* name) {
        Image image;
        std::u16string path = u"\\Program Files\\Veyra\\gfx\\";
        for (const char* c = name; *c; c++)
            path += (char16_t)*c;
        EXPECT_TRUE(
            LoadImageFile(image, gp->display, path.c_str(), FitThumbnail, Side(), Side(), FALSE));
        return image.pixels[(image.height / 2) * image.width + image.width / 2];
    }
    WORD BoxAt(LONG x, LONG y) {
        const Image& b = gp->gfx.PanelBoxImage;
        return b.pixels[y * b.width + x];
    }
    // The label the phone stored with the newest call.
    std::u16string NewestLabel() {
        std::string out;
        TestPhoneCtl(phone->phone, {"calllog", "list"}, &out);
        std::istringstream s(out);
        std::string start, end, flags, number, rest;
        // The first line listed is taken as the newest call. After its first four fields only the
        // last word is kept as the label, and "-" stands for none.
        s >> start >> end >> flags >> number;
        std::getline(s, rest);
        std::string label = rest.substr(rest.rfind(' ') + 1);
        return label == "-" ? u"" : std::u16string(label.begin(), label.end());
    }
};

TEST_F(MissedCalls, OnlyMissedCallsAreListedWithTheirNamesPicturesAndTimes) {
    LockGlobals& g = *gp;
    // One solid colour, so scaling the picture leaves its middle pixel at 0x07E0.
    ASSERT_TRUE(WritePhonePicture(phone->phone, "\\face.png", SolidTestPicture(60, 60, 0x07E0),
                                  PictureFormat::Png));
    Ctl({"contact", "add", "Test Contact", "+15551234", PhoneHostPath(phone->phone, "\\face.png")});
    Call("2026-03-10T08:00:00", {"+15559999"});
    Call("2026-03-12T18:00:00", {"+15551234"});
    // Read here, while the contact's call is still the newest in the log.
    const std::u16string label = NewestLabel();
    Call("2026-03-13T09:30:00", {"+15551234"}, "answer"); // answered: skipped
    Call("2026-03-13T09:41:00", {"+15550000", "--withheld"});
    Ctl({"clock", "set", "2026-03-13T10:00:00"});

    ASSERT_TRUE(LoadMissedCallPanel(g, 3));
    EXPECT_EQ(g.modes.ScreenState, ScreenMissedCallPreview);
    EXPECT_EQ(g.modes.SlideTarget, TargetMissedCalls);
    EXPECT_EQ(g.layout.PanelIconSourceX, 0);
    EXPECT_EQ(g.content.CallLogMounted, 1);
    const std::u16string contact = label.empty() ? u"Test Contact" : u"Test Contact " + label;
    // Newest first, the reverse of the ringing order. A call of the same day shows its time, one
    // of the day before "Yesterday" and an older one its date.
    struct Entry {
        std::u16string name;
        LPCWSTR when;
        WORD picture;
    } entries[] = {
        {u"unknown", u"9:41A", GfxMiddle("unknown.png")},
        {contact, u"Yesterday", 0x07E0},
        {u"+15559999", u"3/10/2026", GfxMiddle("nopic.png")},
    };
    LONG y = S(10);
    for (const Entry& e : entries) {
        SCOPED_TRACE(Narrow(e.name.c_str()));
        const Image& name = Name(e.name);
        const Image& when = When(e.when);
        EXPECT_TRUE(StampedAt(g.gfx.PanelBoxImage, name, S(8), y + S(1)));
        const LONG when_y = y + S(1) + name.height + S(1);
        EXPECT_TRUE(StampedAt(g.gfx.PanelBoxImage, when, S(8), when_y));
        EXPECT_EQ(BoxAt(PictureX() + Side() / 2, y + Side() / 2), e.picture);
        y = when_y + when.height + S(6) + 1;
    }
    UnloadMissedCallPanel(g);
    ASSERT_TRUE(LoadMissedCallPanel(g, 3)) << "the volume stays mounted";
}

TEST_F(MissedCalls, MoreThanFiveShowFiveAndAnEllipsis) {
    LockGlobals& g = *gp;
    for (int i = 0; i < 8; i++) {
        char when[32];
        snprintf(when, sizeof when, "2026-03-13T09:%02d:00", 10 + i);
        Call(when, {"+1555000" + std::to_string(i)});
    }
    Ctl({"clock", "set", "2026-03-13T10:00:00"});
    ASSERT_TRUE(LoadMissedCallPanel(g, 8));
    LONG y = S(10);
    // Calls 0 to 7 were rung in that order, so the five newest run from 7 down to 3.
    for (int i = 7; i >= 3; i--) {
        const Image& name = Name(u"+1555000" + std::u16string(1, (char16_t)(u'0' + i)));
        EXPECT_TRUE(StampedAt(g.gfx.PanelBoxImage, name, S(8), y + S(1))) << i;
        // Rendered only for its height, which moves y on; the times in the box differ from this
        // text.
        const Image& when = When(u"9:00A");
        y += S(1) + name.height + S(1) + when.height + S(6) + 1;
    }
    EXPECT_TRUE(StampedAt(g.gfx.PanelBoxImage, When(u"..."), S(8), y - S(2)));
    const LONG f = g.settings.TextFontSize;
    const Image& hint = texts.emplace_back();
    ExpectedText(g, const_cast<Image&>(hint), u"tap here to dismiss.", 400,
                 DT_CENTER | DT_WORDBREAK, g.gfx.PanelBoxImage.width - S(16), 2 * f);
    // A lower bound: ten text lines for five entries, then margins, hint and half a line. With f =
    // 14 and S unscaled that is 190 + 20 + 8 + 7 = 225 plus the hint's height.
    EXPECT_GE(g.gfx.PanelBoxImage.height, (f + S(5)) * 5 * 2 + S(20) + hint.height + S(8) + f / 2);
}

} // namespace
