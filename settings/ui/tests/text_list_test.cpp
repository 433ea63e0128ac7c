// The list widget of the Language and Exceptions pages: the ring renders only the rows
// that enter the view, taps need time and a still pen, the thumb fades in and out.
#include "ui_fixture.h"

#include "text_list.h"

#include "common/draw.h"
#include "common/scale.h"
#include "common/text_render.h"
#include "font/font.h"
#include "gdi/gdi.h"

#include <cstring>
#include <string>

namespace {

class TextListTest : public UiTest {
  protected:
    TextList list;
    LONG rh = 0, top = 0;
    void SetUp() override {
        UiTest::SetUp();
        rh = ScaleForDpi(30);
        top = ScaleForDpi(16) + ScaleForDpi(40);
    }
    // As the Exceptions page lays it out on a 480 x 800 screen, with n items "item K".
    void Make(int n, LONG row_height = -1) {
        list.Init(&g_settings.display, 480 - ScaleForDpi(12), row_height < 0 ? rh : row_height,
                  ScaleForDpi(16), ScaleForDpi(16), 0x050505, 0xFFFFFF, ScaleForDpi(10), top,
                  480 - ScaleForDpi(5), 480 - 1, RGB(248, 8, 8));
        list.SetRect(0, top, 480, 800 - ScaleForDpi(70));
        list.Clear();
        for (int k = 0; k < n; k++) {
            std::u16string value = u"value " + std::u16string(1, (char16_t)(u'A' + k));
            std::u16string shown = u"item " + std::u16string(1, (char16_t)(u'A' + k));
            list.AddItem(value.c_str(), shown.c_str());
        }
        list.Layout(n);
    }
    void Fill(WORD colour) {
        Display& d = g_settings.display;
        for (DWORD i = 0; i < d.pixel_count; i++)
            d.back_buffer[i] = colour;
    }
    void Ctl(const std::vector<std::string>& args) {
        ASSERT_EQ(TestPhoneCtl(phone.phone, args), 0);
    }
    // The display text of the item a ring slot holds is what RenderRows last put there:
    // compare the rendered row with a fresh rendering of the item.
    bool SlotShows(LONG slot, LONG item) {
        Image expected;
        HFONT font = TextList::CreateRowFont(list.font_height, 500);
        RenderTextWithFont(expected, g_settings.display, font, 0x050505,
                           list.items[(size_t)item].second.c_str(), DT_WORD_ELLIPSIS, list.width,
                           list.row_height, 0, 0xFFFFFF, FALSE, 0);
        DeleteObject(font);
        const Image& got = list.ring[slot];
        return got.width == expected.width && got.height == expected.height &&
               memcmp(got.pixels, expected.pixels, expected.pixel_bytes) == 0;
    }
};

TEST_F(TextListTest, TheRingRendersOnlyTheRowsThatEnterTheView) {
    Make(60);
    LONG ring = list.ring_size;
    ASSERT_EQ(ring, (800 - ScaleForDpi(70) - top) / rh + 1);
    EXPECT_EQ(list.rendered_rows, (DWORD)ring); // the first render fills the ring
    for (LONG k = 0; k < ring; k++)
        EXPECT_TRUE(SlotShows(k, k)) << k;

    DWORD before = list.rendered_rows;
    list.Draw(-rh, 0.0); // down by one row
    EXPECT_EQ(list.rendered_rows - before, 1u);
    EXPECT_EQ(list.first_rendered_item, 1);
    EXPECT_TRUE(SlotShows(0, ring)); // the slot of the row that left the view
    EXPECT_EQ(list.first_ring_slot, 1);

    before = list.rendered_rows;
    list.Draw(0, 0.0); // back up by one row
    EXPECT_EQ(list.rendered_rows - before, 1u);
    EXPECT_EQ(list.first_ring_slot, 0);
    EXPECT_TRUE(SlotShows(0, 0));

    before = list.rendered_rows;
    LONG jump = ring + 2;
    list.Draw(-jump * rh, 0.0); // a jump past the ring
    EXPECT_EQ(list.rendered_rows - before, (DWORD)ring);
    EXPECT_EQ(list.first_rendered_item, jump);
    EXPECT_EQ(list.first_ring_slot, 0);
    for (LONG k = 0; k < ring; k++)
        EXPECT_TRUE(SlotShows(k, jump + k)) << k;
}

TEST_F(TextListTest, AtTheEndNoItemPastItIsRenderedAndPullingDownRendersNothing) {
    Make(40);
    LONG last_first = 40 - list.ring_size;
    LONG d = last_first * rh;
    list.Draw(-(d + 3 * rh), 0.0); // past the end
    EXPECT_EQ(list.first_rendered_item, last_first);
    DWORD before = list.rendered_rows;
    list.Draw(-(d + 5 * rh), 0.0);
    EXPECT_EQ(list.rendered_rows, before);
    EXPECT_TRUE(SlotShows((list.first_ring_slot + list.ring_size - 1) % list.ring_size, 39));

    Make(40);
    before = list.rendered_rows;
    Fill(kBlack);
    list.Draw(ScaleForDpi(25), 0.0); // pulled past the top
    EXPECT_EQ(list.rendered_rows, before);
    // The first separator moved down with the pen.
    Display& disp = g_settings.display;
    EXPECT_EQ(LogicalPixel(disp, 5, top + ScaleForDpi(25) + rh), list.separator_colour);
    EXPECT_EQ(LogicalPixel(disp, 5, top + rh), kBlack);
}

TEST_F(TextListTest, TapsNeedASelectedRowAStillPenAndMoreThan150Ms) {
    Ctl({"clock", "freeze"});
    Make(5);
    LONG x = 100, y = top + rh + rh / 2; // the second row
    WCHAR text[20];
    struct Case {
        const char* name;
        int wait_ms;
        LONG up_dx;
        bool tap;
    };
    for (const Case& c :
         {Case{"held long enough", 151, 0, true}, Case{"too quick", 100, 0, false},
          Case{"exactly 150", 150, 0, false}, Case{"half a row away", 200, rh / 2, false},
          Case{"just inside", 200, rh / 2 - 1, true}}) {
        text[0] = 0;
        ASSERT_TRUE(list.PenDown(x, y, 0)) << c.name;
        EXPECT_EQ(list.selected_row, 1) << c.name;
        Ctl({"clock", "advance", std::to_string(c.wait_ms)});
        EXPECT_EQ(list.PenUp(x + c.up_dx, y, text, 20), c.tap) << c.name;
        EXPECT_EQ(Str(text), c.tap ? u"item B" : u"") << c.name;
        EXPECT_EQ(list.selected_row, 1) << c.name; // the selection stays for the question
    }
    WCHAR value[20];
    ASSERT_TRUE(list.GetSelectedText(value, 20));
    EXPECT_EQ(Str(value), u"value B");
    ASSERT_TRUE(list.GetSelectedText(value, 4)); // cut to the buffer
    EXPECT_EQ(Str(value), u"val");
    list.ClearSelection();
    EXPECT_FALSE(list.GetSelectedText(value, 20));
    EXPECT_FALSE(list.PenUp(x, y, text, 20));
}

TEST_F(TextListTest, TheSelectionIsLostOnceThePenLeavesTheHalfRowSquare) {
    Make(5);
    LONG x = 100, y = top + rh / 2;
    ASSERT_TRUE(list.PenDown(x, y, 0));
    EXPECT_TRUE(list.PenMove(x + rh / 2 - 1, y, 0));
    EXPECT_EQ(list.selected_row, 0);
    EXPECT_FALSE(list.PenMove(x, y + rh / 2, 0));
    EXPECT_EQ(list.selected_row, -1);
    EXPECT_FALSE(list.PenMove(x, y, 0)); // back at the start: still gone
    EXPECT_EQ(list.selected_row, -1);
}

TEST_F(TextListTest, PenDownsOutsideTheItems) {
    Make(3);
    EXPECT_FALSE(list.PenDown(100, top - 1, 0));         // above the rectangle
    EXPECT_TRUE(list.PenDown(100, top + 3 * rh + 2, 0)); // below the last item
    EXPECT_EQ(list.selected_row, -1);
    EXPECT_FALSE(list.pressed);                            // three rows do not scroll
    EXPECT_TRUE(list.PenDown(100, top + 2 * rh + 2, -rh)); // the page scrolled one row up
    EXPECT_EQ(list.selected_row, -1);
    EXPECT_TRUE(list.PenDown(100, top + rh + 2, -rh));
    EXPECT_EQ(list.selected_row, 2);

    Make(0);
    EXPECT_TRUE(list.PenDown(100, top + 5, 0)); // an empty list still drags the page
    EXPECT_EQ(list.selected_row, -1);
    Fill(kBlack);
    list.Draw(0, 0.0);
    EXPECT_EQ(LogicalPixel(g_settings.display, 100, top + 5), kBlack);
}

TEST_F(TextListTest, WithAnIconTheTextStartsOneRowHeightRight) {
    Display& d = g_settings.display;
    for (bool icon : {false, true}) {
        Make(3);
        if (icon) {
            std::string path = "\\Program Files\\Veyra\\gfx\\delete.png";
            std::u16string wide(path.begin(), path.end());
            ASSERT_TRUE(list.LoadRowIcon(wide.c_str()));
        }
        Fill(kBlack);
        list.Draw(0, 0.0);
        const Image& row = list.ring[0];
        LONG y = top + (rh - row.height) / 2;
        LONG x = list.x_origin + (icon ? rh : 0);
        bool same = true;
        for (LONG k = 0; k < 480 - x && k < row.width; k++)
            same = same && LogicalPixel(d, x + k, y) == row.pixels[k];
        EXPECT_TRUE(same) << icon;
        if (icon) {
            EXPECT_NE(LogicalPixel(d, list.x_origin + rh - 1, y), row.pixels[0]);
        }
    }
}

TEST_F(TextListTest, TheSelectionBarIsBlendedOverTheRow) {
    Make(5);
    Fill(kWhite);
    ASSERT_TRUE(list.PenDown(100, top + rh + 2, 0));
    list.Draw(0, 0.0);
    Display& d = g_settings.display;
    int r, g, b;
    FieldsOf(LogicalPixel(d, 470, top + rh + rh / 2), r, g, b);
    // RGB(248, 8, 8) at 18/32 over white.
    EXPECT_EQ(r, 31);
    EXPECT_NEAR(g, 63 - 63 * 18 / 32, 2);
    EXPECT_NEAR(b, 31 - 31 * 18 / 32, 1);
    EXPECT_EQ(LogicalPixel(d, 470, top + 2 * rh + rh / 2), kWhite);
}

TEST_F(TextListTest, TheThumbFadesInWhilePressedOrGlidingAndOutAfter) {
    Make(40);
    ASSERT_TRUE(list.scrollable);
    ASSERT_TRUE(list.PenDown(100, top + 5, 0));
    std::vector<int> alphas;
    for (int k = 0; k < 5; k++) {
        list.Draw(0, 0.0);
        alphas.push_back(list.thumb_alpha);
    }
    EXPECT_EQ(alphas, (std::vector<int>{4, 8, 12, 16, 16}));
    WCHAR text[8];
    list.PenUp(100, top + 5, text, 8);
    list.Draw(0, 0.0);
    EXPECT_EQ(list.thumb_alpha, 15);
    list.Draw(0, -0.5); // gliding
    EXPECT_EQ(list.thumb_alpha, 16);
    // Drawn at the offset's share of the content.
    Fill(kWhite);
    list.Draw(-list.content_height / 4, 0.0);
    LONG thumb_top = list.visible_height / 4 + top;
    Display& d = g_settings.display;
    EXPECT_NE(LogicalPixel(d, 478, thumb_top + 1), kWhite);
    EXPECT_EQ(LogicalPixel(d, 478, thumb_top - 2), kWhite);
    EXPECT_EQ(list.thumb_length, list.visible_height * list.visible_height / list.content_height);

    Make(3); // not scrollable: no thumb at all
    ASSERT_TRUE(list.PenDown(100, top + 5, 0));
    list.Draw(0, 1.0);
    EXPECT_EQ(list.thumb_alpha, 0);
}

TEST_F(TextListTest, RemoveItemMatchesTheWholeValueIgnoringCase) {
    Make(0);
    list.AddItem(u"tmail.exe.bak", u"tmail.exe.bak");
    list.AddItem(u"TMail.exe", u"TMail.exe");
    list.AddItem(u"tmail.exe", u"tmail.exe");
    EXPECT_FALSE(list.RemoveItem(u""));
    EXPECT_FALSE(list.RemoveItem(u"tmail"));
    EXPECT_TRUE(list.RemoveItem(u"tmail.exe")); // the first whole match, not the prefix
    ASSERT_EQ(list.items.size(), 2u);
    EXPECT_EQ(list.items[0].first, u"tmail.exe.bak");
    EXPECT_EQ(list.items[1].first, u"tmail.exe");
}

TEST_F(TextListTest, ARowHeightOfZeroCountsAsOne) {
    Make(5, 0);
    EXPECT_EQ(list.row_height, 1);
    EXPECT_GT(list.rows_in_view, 1);
    list.Draw(-3, 0.0);
    EXPECT_TRUE(list.PenDown(10, top + 2, 0));
    EXPECT_EQ(list.selected_row, 2);
}

} // namespace
