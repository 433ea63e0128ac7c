// The message box dialog's layout on characters of a fixed width: wrapping, the
// buttons' order and place, the box centred and kept on the screen, and hit testing.
#include "shell/box_layout.h"

#include "window/msgbox.h"

#include <gtest/gtest.h>

namespace {

// One width for every character lets the expected wraps be worked out by hand.
constexpr int kAdvance = 8;

// Returns one advance per character, as the layout expects from a measuring function.
std::vector<int> Fixed(std::u16string_view s) {
    return std::vector<int>(s.size(), kAdvance);
}

const BoxMetrics kM = BoxMetricsFor(96);

// Caption and text share the same fixed measure, so the tests vary just the screen, the text and
// the type.
BoxLayout Lay(int w, int h, const std::u16string& text, uint32_t type) {
    return BoxLay(kM, w, h, u"Veyra", text, type, Fixed, Fixed);
}

// The first case adds an icon flag to the type, which must not change the buttons chosen.
TEST(BoxLayout, ButtonsOfEachType) {
    struct Case {
        uint32_t type;
        std::vector<int32_t> ids;
    } cases[] = {
        {MB_OK | MB_ICONEXCLAMATION, {IDOK}},
        {MB_OKCANCEL, {IDOK, IDCANCEL}},
        {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}},
        {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}},
        {MB_YESNO, {IDYES, IDNO}},
        {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> ids;
        for (const BoxButton& b : BoxButtonsOf(c.type))
            ids.push_back(b.id);
        EXPECT_EQ(ids, c.ids) << c.type;
    }
}

TEST(BoxLayout, TextWrapsAndButtonsSitCentredBelowIt) {
    // 240 wide: the box is 216, its text 204 = 25 characters a line.
    std::u16string text = u"Please reinstall Veyra to device. The files of the theme are missing.";
    BoxLayout box = Lay(240, 320, text, MB_YESNOCANCEL);

    EXPECT_EQ(box.frame.cx, 216);
    // Half of what the box leaves free: (240 - 216) / 2.
    EXPECT_EQ(box.frame.x, 12);
    EXPECT_EQ(box.frame.y, (320 - box.frame.cy) / 2);
    EXPECT_EQ(box.caption.text, u"Veyra");
    EXPECT_EQ(box.caption_bar.y, box.frame.y);

    // The first line, "Please reinstall Veyra to", is exactly 25 characters, or 200 of the 204
    // pixels. "theme" no longer fits after "device. The files of the", so it opens the third.
    ASSERT_EQ(box.lines.size(), 3u);
    std::u16string joined;
    for (size_t i = 0; i < box.lines.size(); i++) {
        const BoxLine& l = box.lines[i];
        EXPECT_LE((int)l.text.size() * kAdvance, box.frame.cx - 2 * kM.pad) << i;
        EXPECT_EQ(l.x, box.frame.x + kM.pad);
        EXPECT_EQ(l.y, box.caption_bar.y + kM.caption_height + kM.pad + (int)i * kM.line_height);
        // Joining the lines with single spaces must give the text back, which shows that wrapping
        // drops just the space at each break and loses no word.
        joined += (i ? u" " : u"") + l.text;
    }
    EXPECT_EQ(joined, text);

    ASSERT_EQ(box.buttons.size(), 3u);
    const BoxRect& first = box.buttons.front().rect;
    const BoxRect& last = box.buttons.back().rect;
    // The row must start at or below the bottom of the last line's cell; the - 1 turns "greater
    // than" into "at least".
    EXPECT_GT(first.y, box.lines.back().y + kM.line_height - 1);
    EXPECT_EQ(first.y + first.cy, box.frame.y + box.frame.cy - kM.pad);
    // The left and right margins may differ by one pixel, as an odd remainder cannot be halved
    // evenly.
    EXPECT_NEAR(first.x - box.frame.x, box.frame.x + box.frame.cx - (last.x + last.cx), 1);
    for (size_t i = 1; i < box.buttons.size(); i++) {
        const BoxRect& a = box.buttons[i - 1].rect;
        const BoxRect& b = box.buttons[i].rect;
        EXPECT_EQ(b.y, a.y);
        EXPECT_EQ(b.x, a.x + a.cx + kM.gap);
        EXPECT_GE(b.cx, kM.min_button_width);
    }
}

TEST(BoxLayout, ALongTextIsCutToTheScreen) {
    // Five words fill a line of 24 characters, so 200 words need about 40 lines, more than the
    // screen can hold. The frame must still keep the pad free above and below.
    std::u16string text;
    for (int i = 0; i < 200; i++)
        text += u"word ";
    BoxLayout box = Lay(240, 320, text, MB_OK);
    EXPECT_GE(box.frame.y, kM.pad);
    EXPECT_LE(box.frame.y + box.frame.cy, 320 - kM.pad);
    EXPECT_GT(box.lines.size(), 1u);
    // No text at all keeps one empty line above the button, as DrawTextW counts it.
    BoxLayout empty = Lay(240, 320, u"", MB_OK);
    ASSERT_EQ(empty.lines.size(), 1u);
    EXPECT_EQ(empty.lines[0].text, u"");
    ASSERT_EQ(empty.buttons.size(), 1u);
    EXPECT_GT(empty.buttons[0].rect.y, empty.caption_bar.y + empty.caption_bar.cy);
}

// Both boxes are centred on the same screen and so overlap; the one later in the vector must win.
TEST(BoxLayout, HitsTheTopmostBoxAndItsButton) {
    BoxLayout under = Lay(480, 800, u"Under", MB_OK);
    under.id = 1;
    BoxLayout over = Lay(480, 800, u"Over", MB_YESNO);
    over.id = 2;
    std::vector<BoxLayout> boxes = {under, over};
    // MB_YESNO lists Yes before No, so index 1 is No.
    const BoxRect& no = over.buttons[1].rect;
    struct Case {
        const char* what;
        int x, y;
        bool hit;
        uint32_t box;
        int32_t button;
    } cases[] = {
        {"the newer box's No", no.x + no.cx / 2, no.y + no.cy / 2, true, 2, IDNO},
        {"its caption", over.frame.x + 2, over.frame.y + 2, true, 2, 0},
        {"beside the boxes", 1, 1, false, 0, 0},
    };
    for (const Case& c : cases) {
        uint32_t box = 0;
        // Starts at -1 so the caption case proves that BoxHit itself writes the 0 for no button.
        int32_t button = -1;
        EXPECT_EQ(BoxHit(boxes, c.x, c.y, &box, &button), c.hit) << c.what;
        // On a miss just the return value is checked, not what is left in the outputs.
        if (!c.hit) continue;
        EXPECT_EQ(box, c.box) << c.what;
        EXPECT_EQ(button, c.button) << c.what;
    }
}

} // namespace
