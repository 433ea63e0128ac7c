/*
 * Works out where a message box and its parts go on the screen, and which box and button a point
 * hits. BoxMetricsFor turns a dpi into pixel measures; BoxLay uses such measures and the caller's
 * advance functions to wrap the text, size the frame and place the caption, lines and buttons in
 * screen coordinates. BoxHit then tests a point against those rectangles.
 */
#include "shell/box_layout.h"

#include "font/font.h"
#include "window/msgbox.h"

#include <algorithm>
#include <numeric>

namespace {

int Scaled(int points, int dpi) {
    return points * dpi / 96;
}

int Width(const AdvanceFn& advances, const std::u16string& s) {
    std::vector<int> a = advances(s);
    return std::accumulate(a.begin(), a.end(), 0);
}

// The right and bottom edges lie outside: x 10 with cx 5 covers 10 to 14, so two rectangles that
// only touch never claim the same point.
bool Inside(const BoxRect& r, int x, int y) {
    return x >= r.x && x < r.x + r.cx && y >= r.y && y < r.y + r.cy;
}

} // namespace

BoxMetrics BoxMetricsFor(int dpi) {
    if (dpi <= 0) dpi = 96;
    return BoxMetrics{Scaled(20, dpi), Scaled(14, dpi), Scaled(22, dpi),
                      Scaled(6, dpi),  Scaled(6, dpi),  Scaled(56, dpi)};
}

std::vector<BoxButton> BoxButtonsOf(uint32_t type) {
    struct Named {
        int32_t id;
        const char16_t* label;
    };
    static const Named kOk{IDOK, u"OK"}, kCancel{IDCANCEL, u"Cancel"}, kAbort{IDABORT, u"Abort"},
        kRetry{IDRETRY, u"Retry"}, kIgnore{IDIGNORE, u"Ignore"}, kYes{IDYES, u"Yes"},
        kNo{IDNO, u"No"};
    std::vector<Named> named;
    // The mask drops the other bits of type, such as the icon; an unlisted kind gets a lone OK, so
    // the list is never empty.
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        named = {kOk, kCancel};
        break;
    case MB_ABORTRETRYIGNORE:
        named = {kAbort, kRetry, kIgnore};
        break;
    case MB_YESNOCANCEL:
        named = {kYes, kNo, kCancel};
        break;
    case MB_YESNO:
        named = {kYes, kNo};
        break;
    case MB_RETRYCANCEL:
        named = {kRetry, kCancel};
        break;
    default:
        named = {kOk};
        break;
    }
    std::vector<BoxButton> out;
    for (const Named& n : named) {
        BoxButton b;
        b.id = n.id;
        b.label = n.label;
        out.push_back(b);
    }
    return out;
}

BoxLayout BoxLay(const BoxMetrics& m, int screen_w, int screen_h, const std::u16string& caption,
                 const std::u16string& text, uint32_t type, const AdvanceFn& caption_advances,
                 const AdvanceFn& text_advances) {
    BoxLayout box;
    box.frame.cx = std::max(screen_w * 9 / 10, 1);
    int inner = std::max(box.frame.cx - 2 * m.pad, 1);

    std::vector<LayoutLine> lines =
        LayoutText(text, DT_WORDBREAK | DT_NOPREFIX, inner, text_advances);
    // What fits between the caption bar and the buttons on this screen.
    int fixed = m.caption_height + 3 * m.pad + m.button_height;
    // With screen_h 320, pad 6, line_height 14 and fixed 60, (320 - 12 - 60) / 14 gives 17 lines.
    // Lines beyond that are dropped to leave room for the buttons; one line is allowed even on a
    // tiny screen.
    int room = std::max((screen_h - 2 * m.pad - fixed) / std::max(m.line_height, 1), 1);
    if ((int)lines.size() > room) lines.resize(room);
    box.frame.cy = fixed + (int)lines.size() * m.line_height;
    box.frame.x = (screen_w - box.frame.cx) / 2;
    // A box taller than the screen starts at 0, which keeps its caption in view.
    box.frame.y = std::max((screen_h - box.frame.cy) / 2, 0);

    box.caption_bar = BoxRect{box.frame.x, box.frame.y, box.frame.cx, m.caption_height};
    std::vector<LayoutLine> cap =
        LayoutText(caption, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS, inner, caption_advances);
    if (!cap.empty()) box.caption.text = cap.front().text;
    box.caption.x = box.frame.x + m.pad;
    box.caption.y = box.frame.y + (m.caption_height - m.line_height) / 2;

    int y = box.frame.y + m.caption_height + m.pad;
    for (const LayoutLine& l : lines) {
        box.lines.push_back(BoxLine{l.text, box.frame.x + m.pad, y});
        y += m.line_height;
    }

    box.buttons = BoxButtonsOf(type);
    int row = 0;
    for (BoxButton& b : box.buttons) {
        b.rect.cx = std::max(m.min_button_width, Width(text_advances, b.label) + 2 * m.pad);
        b.rect.cy = m.button_height;
        row += b.rect.cx;
    }
    row += m.gap * ((int)box.buttons.size() - 1);
    // Centres the row: in a frame 216 wide at x 12, two buttons of 56 with a gap of 6 take 118, so
    // they start at 12 + 49 = 61 and at 123.
    int x = box.frame.x + (box.frame.cx - row) / 2;
    int button_y = box.frame.y + box.frame.cy - m.pad - m.button_height;
    for (BoxButton& b : box.buttons) {
        b.rect.x = x;
        b.rect.y = button_y;
        x += b.rect.cx + m.gap;
    }
    return box;
}

bool BoxHit(const std::vector<BoxLayout>& boxes, int x, int y, uint32_t* box, int32_t* button) {
    // Later boxes count as lying on top, so the search runs from the back. A hit on the frame but
    // on no button gives button 0; with no hit the outputs are left alone.
    for (auto it = boxes.rbegin(); it != boxes.rend(); ++it) {
        if (!Inside(it->frame, x, y)) continue;
        *box = it->id;
        *button = 0;
        for (const BoxButton& b : it->buttons)
            if (Inside(b.rect, x, y)) *button = b.id;
        return true;
    }
    return false;
}
