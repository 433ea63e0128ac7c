// Fonts, metrics, measuring and drawing on real faces and real bitmaps.
#include "font/font.h"
#include "gdi/gdi.h"

#include <cstring>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Fields not set here stay zero. The copy below takes the terminator along with the name.
LOGFONTW Tahoma(LONG height, LONG weight = FW_NORMAL, BYTE italic = 0) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = OUT_RASTER_PRECIS;
    const char16_t name[] = u"Tahoma";
    memcpy(lf.lfFaceName, name, sizeof name);
    return lf;
}

// A memory DC drawing on a 24-bit section, with the font selected; undone at the end.
struct Canvas {
    HDC dc = 0;
    HBITMAP section = 0, old_bitmap = 0;
    HFONT font = 0, old_font = 0;
    BYTE* bits = nullptr;
    // stride is the length of a row in bytes, which At needs to find a pixel.
    int width, height, stride;

    // Rows of a DIB are padded to a multiple of four bytes: a width of 5 needs 15 bytes and gets
    // (15 + 3) & ~3 = 16.
    Canvas(int w, int h, const LOGFONTW& lf) : width(w), height(h), stride((w * 3 + 3) & ~3) {
        dc = CreateCompatibleDC(0);
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = w;
        // With a negative height the first row in memory is the top one, so At can multiply y by
        // the stride without turning it round.
        bi.bmiHeader.biHeight = -h; // top down
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 24;
        section = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, (void**)&bits, 0, 0);
        // The previous bitmap and font are remembered for the destructor to put back.
        old_bitmap = SelectObject(dc, section);
        font = CreateFontIndirectW(&lf);
        old_font = SelectObject(dc, font);
        // Tests look for pixels that are not white, so the canvas has to start out white.
        Clear();
    }
    void Clear() {
        RECT all{0, 0, width, height};
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        FillRect(dc, &all, white);
        DeleteObject(white);
    }
    ~Canvas() {
        // The font and the section leave the DC before they are deleted, and the DC goes last.
        SelectObject(dc, old_font);
        SelectObject(dc, old_bitmap);
        DeleteObject(font);
        DeleteObject(section);
        DeleteDC(dc);
    }
    COLORREF At(int x, int y) const {
        // A 24-bit pixel is stored as blue, green, red, hence the reversed indexes.
        const BYTE* p = bits + y * stride + x * 3;
        return RGB(p[2], p[1], p[0]);
    }
    // The box around every pixel that is not white; right and bottom exclusive.
    RECT Ink() const {
        // Starts inside out, so the first inked pixel sets all four sides. A blank canvas keeps
        // right at 0, which is how a test can tell that nothing was drawn.
        RECT r{width, height, 0, 0};
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                if (At(x, y) != RGB(255, 255, 255)) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        return r;
    }
};

// Lets a temporary LOGFONTW be passed by address. The temporary lives until the end of the full
// expression, so the pointer must not be kept beyond the call.
const LOGFONTW* ptr(const LOGFONTW& lf) {
    return &lf;
}

} // namespace

TEST(Fonts, TheStandInFaceAndItsMetrics) {
    for (LONG weight : {FW_NORMAL, FW_BOLD}) {
        HFONT f = CreateFontIndirectW(ptr(Tahoma(24, weight)));
        ASSERT_NE(f, 0u);
        char path[512];
        ASSERT_TRUE(FontFaceFile(f, path, sizeof path));
        std::string file = path;
        // Tahoma's look-alike from fonts-wine when it is installed, else DejaVu Sans.
        bool tahoma = file.find("tahoma") != std::string::npos;
        EXPECT_TRUE(tahoma || file.find("DejaVuSans") != std::string::npos) << file;
        // Bold has to come from a bold file of its own, not from thickened regular strokes.
        if (weight == FW_BOLD) {
            EXPECT_TRUE(file.find("tahomabd") != std::string::npos ||
                        file.find("Bold") != std::string::npos)
                << file;
        }
        DeleteObject(f);
    }
    HDC dc = CreateCompatibleDC(0);
    const struct {
        LONG lf_height;
        LONG height; // 0: larger than the character height
    } cases[] = {{12, 12}, {24, 24}, {31, 31}, {-24, 0}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.lf_height);
        // Heights 12, 24 and 31 must come back as the cell height exactly. For -24 the cell is
        // larger, and the height less the internal leading gives back 24.
        HFONT f = CreateFontIndirectW(ptr(Tahoma(c.lf_height)));
        HFONT old = SelectObject(dc, f);
        TEXTMETRICW tm{};
        ASSERT_TRUE(GetTextMetricsW(dc, &tm));
        if (c.height)
            EXPECT_EQ(tm.tmHeight, c.height); // a positive height is the cell
        else
            EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 24); // a negative one the character
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
        EXPECT_GT(tm.tmAveCharWidth, 0);
        SIZE s{};
        ASSERT_TRUE(GetTextExtentPoint32W(dc, u"Hello", 5, &s));
        // The measured height is that of the line and does not depend on which letters are in the
        // text.
        EXPECT_EQ(s.cy, tm.tmHeight);
        SelectObject(dc, old);
        DeleteObject(f);
    }
    DeleteDC(dc);
    EXPECT_EQ(CreateFontIndirectW(nullptr), 0u);
}

TEST(Fonts, MeasuringAddsUpAndFits) {
    HDC dc = CreateCompatibleDC(0);
    HFONT f = CreateFontIndirectW(ptr(Tahoma(20)));
    HFONT old = SelectObject(dc, f);
    const char16_t* text = u"Slide to unlock";
    int n = 15, dx[15], fit = -1;
    SIZE whole{}, part{};
    // A limit of -1 is no limit here: the whole text counts as fitting.
    ASSERT_TRUE(GetTextExtentExPointW(dc, text, n, -1, &fit, dx, &whole));
    EXPECT_EQ(fit, n);
    EXPECT_EQ(dx[n - 1], whole.cx);
    // Each entry of dx is the width of the text up to and including that character, so the values
    // cannot fall.
    for (int i = 1; i < n; i++)
        EXPECT_GE(dx[i], dx[i - 1]);
    ASSERT_TRUE(GetTextExtentPoint32W(dc, text, 5, &part));
    EXPECT_EQ(part.cx, dx[4]);
    // The limit is exactly the width of the first seven characters, and seven must fit: a prefix
    // as wide as the limit still counts.
    ASSERT_TRUE(GetTextExtentExPointW(dc, text, n, dx[6], &fit, nullptr, &whole));
    EXPECT_EQ(fit, 7);
    EXPECT_EQ(whole.cx, dx[n - 1]); // the size is of the whole text still
    // Bold is wider; nothing is measured on a DC that is not one.
    HFONT bold = CreateFontIndirectW(ptr(Tahoma(20, FW_BOLD)));
    SelectObject(dc, bold);
    ASSERT_TRUE(GetTextExtentPoint32W(dc, text, n, &part));
    EXPECT_GT(part.cx, dx[n - 1]);
    EXPECT_FALSE(GetTextExtentPoint32W(0x12345678, text, n, &part));
    // The DC gets its old font back before either of the two made here is deleted.
    SelectObject(dc, old);
    DeleteObject(f);
    DeleteObject(bold);
    DeleteDC(dc);
}

TEST(DrawText, HeightsAndTheCalculatedRectangle) {
    Canvas c(200, 100, Tahoma(20));
    const struct {
        const char16_t* text;
        UINT format;
        RECT rect;
        int height;
    } cases[] = {
        {u"abc", DT_SINGLELINE, {0, 0, 200, 100}, 20},
        {u"abc", DT_SINGLELINE | DT_VCENTER, {0, 0, 200, 100}, 60}, // top 40 + 20
        {u"abc", DT_SINGLELINE | DT_BOTTOM, {0, 10, 200, 100}, 90},
        {u"abc", DT_VCENTER, {0, 0, 200, 100}, 20}, // only single lines are centred
        {u"one\ntwo\nthree", 0, {0, 0, 200, 100}, 60},
        {u"one two three", DT_WORDBREAK, {0, 0, 200, 100}, 20},
    };
    for (auto& k : cases) {
        // DrawTextW takes a rectangle it may change, so each call works on a copy.
        RECT r = k.rect;
        // The line is 20 high. With DT_BOTTOM in a rectangle from 10 to 100 the text ends at 100,
        // and measured from the top that is 90. Without DT_SINGLELINE, DT_VCENTER changes nothing.
        EXPECT_EQ(DrawTextW(c.dc, k.text, -1, &r, k.format | DT_NOPREFIX), k.height);
    }
    // Wrapped text reports every line, however short the rectangle.
    SIZE word{};
    GetTextExtentPoint32W(c.dc, u"three", 5, &word);
    // Wide enough for "three" but not for two words together, so there are three lines of 20. The
    // rectangle is only 10 high and the result is still 60.
    RECT narrow{0, 0, word.cx + 2, 10};
    EXPECT_EQ(DrawTextW(c.dc, u"one two three", -1, &narrow, DT_WORDBREAK), 60);
    // DT_CALCRECT measures without drawing.
    c.Clear();
    // An empty rectangle away from the origin shows that the results are counted from its corner:
    // right is 5 plus the text width, bottom is 7 + 20 = 27.
    RECT r{5, 7, 5, 7};
    EXPECT_EQ(DrawTextW(c.dc, u"abc", -1, &r, DT_CALCRECT | DT_SINGLELINE), 20);
    SIZE abc{};
    GetTextExtentPoint32W(c.dc, u"abc", 3, &abc);
    EXPECT_EQ(r.right, 5 + abc.cx);
    EXPECT_EQ(r.bottom, 27);
    r = RECT{0, 0, word.cx + 2, 0};
    EXPECT_EQ(DrawTextW(c.dc, u"one two three", -1, &r, DT_CALCRECT | DT_WORDBREAK), 60);
    // For wrapped text that fits, the calculated rectangle keeps the width it was given and only
    // the bottom moves.
    EXPECT_EQ(r.right, word.cx + 2);
    EXPECT_EQ(r.bottom, 60);
    EXPECT_EQ(c.Ink().right, 0) << "DT_CALCRECT drew";
    EXPECT_EQ(DrawTextW(c.dc, u"abc", -1, nullptr, 0), 0);
}

TEST(DrawText, MonochromePlacementAndClipping) {
    Canvas c(200, 60, Tahoma(24));
    // With an opaque background the filled cell would count as ink and hide where the letters lie.
    SetBkMode(c.dc, TRANSPARENT);
    SetTextColor(c.dc, RGB(200, 0, 100));
    SIZE s{};
    GetTextExtentPoint32W(c.dc, u"Wg&", 3, &s);
    // The rectangle runs from 10 to 190, so its middle is 100. The ranges are two pixels wider
    // than the measured text because a glyph's pixels can reach a little past its advance.
    const struct {
        UINT format;
        LONG left, right; // where the ink may lie
    } cases[] = {
        {DT_LEFT, 10, 10 + s.cx + 2},
        {DT_RIGHT, 190 - s.cx - 2, 190},
        {DT_CENTER, 100 - s.cx / 2 - 2, 100 + s.cx / 2 + 2},
    };
    for (auto& k : cases) {
        c.Clear();
        RECT r{10, 5, 190, 55};
        DrawTextW(c.dc, u"Wg&", -1, &r, k.format | DT_SINGLELINE | DT_NOPREFIX);
        RECT ink = c.Ink();
        EXPECT_GE(ink.left, k.left);
        EXPECT_LE(ink.right, k.right);
        EXPECT_GE(ink.top, 5);
        EXPECT_GT(ink.right - ink.left, s.cx / 2) << "the ampersand is drawn too";
        // No smoothing: every pixel is the background or the text colour.
        for (int y = 0; y < c.height; y++)
            for (int x = 0; x < c.width; x++) {
                COLORREF p = c.At(x, y);
                // An assertion, so that a smoothed text ends the test at the first wrong pixel and
                // does not report thousands.
                ASSERT_TRUE(p == RGB(255, 255, 255) || p == RGB(200, 0, 100)) << x << "," << y;
            }
    }
    // A rectangle clips the text unless DT_NOCLIP.
    c.Clear();
    // Smaller than a single W of this font in both directions, so unclipped text must stick out.
    RECT small{0, 0, 8, 10};
    DrawTextW(c.dc, u"WWW", -1, &small, DT_SINGLELINE);
    RECT ink = c.Ink();
    EXPECT_LE(ink.right, 8);
    EXPECT_LE(ink.bottom, 10);
    c.Clear();
    DrawTextW(c.dc, u"WWW", -1, &small, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(c.Ink().right, 8);
}

TEST(DrawText, OpaqueBackgroundAndExtTextOut) {
    Canvas c(120, 40, Tahoma(20));
    // Each setter returns the value it replaces, so the defaults of a new DC are read by setting
    // something else.
    EXPECT_EQ(SetTextColor(c.dc, RGB(0, 0, 255)), RGB(0, 0, 0)); // black by default
    EXPECT_EQ(SetBkColor(c.dc, RGB(0, 255, 0)), RGB(255, 255, 255));
    EXPECT_EQ(SetBkMode(c.dc, OPAQUE), OPAQUE);
    // A mode that is neither TRANSPARENT nor OPAQUE is refused with 0.
    EXPECT_EQ(SetBkMode(c.dc, 7), 0);
    RECT r{0, 0, 120, 40};
    DrawTextW(c.dc, u"ab", 2, &r, DT_SINGLELINE);
    SIZE s{};
    GetTextExtentPoint32W(c.dc, u"ab", 2, &s);
    // The text's cell is filled with the background colour, nothing more.
    EXPECT_EQ(c.At(s.cx - 1, 19), RGB(0, 255, 0));
    // The cell covers columns 0 to s.cx - 1 and rows 0 to 19. These two pixels are the first ones
    // past its right and lower edges and must still be white.
    EXPECT_EQ(c.At(s.cx, 0), RGB(255, 255, 255));
    EXPECT_EQ(c.At(0, 20), RGB(255, 255, 255));

    RECT box{60, 0, 120, 40};
    // The box is far larger than the text, so a filled far corner shows that the whole rectangle
    // was painted, not just the cell.
    ASSERT_TRUE(ExtTextOutW(c.dc, 70, 10, ETO_OPAQUE | ETO_CLIPPED, &box, u"ab", 2, nullptr));
    EXPECT_EQ(c.At(119, 39), RGB(0, 255, 0));
    RECT ink = c.Ink();
    EXPECT_EQ(ink.right, 120);
    // Filling needs a rectangle, so ETO_OPAQUE without one fails.
    EXPECT_FALSE(ExtTextOutW(c.dc, 0, 0, ETO_OPAQUE, nullptr, u"ab", 2, nullptr));
    EXPECT_EQ(SetTextColor(0x12345678, 0), CLR_INVALID);
}

TEST(Fonts, ObjectsAreCountedAndSafeAcrossThreads) {
    // Counts are compared with those at the start, as other objects may be alive already.
    GdiCounts before = GdiLiveObjects();
    HFONT f = CreateFontIndirectW(ptr(Tahoma(16)));
    EXPECT_EQ(GdiLiveObjects().fonts, before.fonts + 1);
    HDC dc = CreateCompatibleDC(0);
    // The DC may answer 0 when it had no font of its own. Then f is selected a second time below,
    // and in either case the font replaced is f.
    HGDIOBJ first = SelectObject(dc, f);
    EXPECT_EQ(SelectObject(dc, first ? first : f), f);
    // The DC goes first, so f is no longer selected anywhere when it is deleted.
    DeleteDC(dc);
    EXPECT_TRUE(DeleteObject(f));
    EXPECT_EQ(GdiLiveObjects().fonts, before.fonts);

    // Threads drawing at once draw what one thread draws.
    auto render = [](std::vector<BYTE>* out) {
        // Each call has its own DC, bitmap and font, so what the threads share is the state
        // beneath them, such as the glyph cache.
        Canvas c(160, 30, Tahoma(18, FW_BOLD));
        SetBkMode(c.dc, TRANSPARENT);
        RECT r{0, 0, 160, 30};
        DrawTextW(c.dc, u"Weather 12\u00B0C, rain", -1, &r, DT_SINGLELINE | DT_CENTER);
        // The pixels are copied out because the section goes away with the canvas at the end of
        // the call.
        out->assign(c.bits, c.bits + c.stride * c.height);
    };
    std::vector<BYTE> alone;
    // Drawn before any thread starts, as the picture the others are compared with.
    render(&alone);
    std::vector<std::thread> threads;
    // Sized before the threads start, so the references they hold stay valid.
    std::vector<std::vector<BYTE>> results(4);
    for (auto& res : results)
        threads.emplace_back([&render, &res] {
            // Repeating keeps the threads overlapping. Each round overwrites the result, so the
            // last picture is the one compared.
            for (int i = 0; i < 50; i++)
                render(&res);
        });
    // The results may be read only after the threads have ended.
    for (auto& t : threads)
        t.join();
    for (auto& res : results)
        EXPECT_EQ(res, alone);
    // The canvases made by the threads are gone by now, so the counts must be back where they
    // began.
    GdiCounts after = GdiLiveObjects();
    EXPECT_EQ(after.fonts, before.fonts);
    EXPECT_EQ(after.dcs, before.dcs);
    EXPECT_EQ(after.sections, before.sections);
}
