// Kinetic scrolling of a settings page as a user sees it on the default phone, the
// phone's clock frozen and stepped a tick at a time: a flick glides to the page's end and
// rests there; a slow pull past the top springs back to exactly where it was.
#include "settings_input_phone.h"

#include <gtest/gtest.h>

namespace {

struct ScrollPhone : SettingsInput {
    int page = -1;
    bool OpenPhonePage() {
        page = places.Row("CallerID").first;
        return Start() && Open(page);
    }
    // The page itself: below the status bar (its clock follows the phone's time), above the
    // credit line and left of the scroll bar (it fades on its own).
    bool SamePage(const Shot& a, const Shot& b) const {
        const int s = places.scale;
        return SameRegion(a, b, 0, 16 * s, places.width - 5 * s, CreditTop());
    }
    // The page's last row (enabled or not).
    int LastItem() const {
        int last = -1;
        for (const auto& [at, row] : places.all_rows)
            if (at.first == page) last = std::max(last, at.second);
        return last;
    }
};

TEST(SettingsScroll, AFlickGlidesToThePagesEndAndRestsThere) {
    ScrollPhone sp;
    ASSERT_TRUE(sp.ok);
    ASSERT_TRUE(sp.OpenPhonePage());
    ASSERT_LT(sp.places.scroll_min[sp.page], 0) << "the page scrolls";
    // Five moves of 60 px, 20 ms apart: 3000 px/s up the page.
    const int x = sp.places.width / 2, y = sp.places.height - 150;
    ASSERT_TRUE(sp.Drag(x, y, x, y - 300, 100));
    ASSERT_TRUE(sp.Settle());

    // At rest at its lowest offset: the last row's box (stlastbox.png, its left edge) lies
    // where the hit code puts the last row at the page's end.
    Shot shot, next;
    ASSERT_TRUE(sp.Still(shot));
    const int last = sp.LastItem();
    PictureCheck box;
    box.png = InstallDir(sp.p) + "/gfx/stlastbox.png";
    box.x = sp.places.side_margin / 2;
    box.y = sp.places.DrawnTop(sp.page, last, true);
    box.width = 4 * sp.places.scale; // left of its label and of a veil
    box.clear = false;
    ASSERT_GT(box.y, 0);
    EXPECT_EQ(CheckPicture(shot, box), "");
    // A tick later nothing has moved.
    ASSERT_TRUE(sp.Tick());
    ASSERT_TRUE(sp.Still(next));
    EXPECT_TRUE(sp.SamePage(shot, next));
}

TEST(SettingsScroll, ASlowPullPastTheTopSpringsBackToIt) {
    ScrollPhone sp;
    ASSERT_TRUE(sp.ok);
    ASSERT_TRUE(sp.OpenPhonePage());
    Shot before, pulled, after;
    ASSERT_TRUE(sp.Still(before));
    // 40 px down in two seconds: too slow to glide, so the page only springs back.
    const int x = sp.places.width / 2, y = sp.places.height * 3 / 8;
    ASSERT_TRUE(sp.Drag(x, y, x, y + 40, 2000));
    ASSERT_TRUE(sp.Still(pulled));
    EXPECT_FALSE(sp.SamePage(before, pulled)) << "the page followed the pen";
    ASSERT_TRUE(sp.Settle());
    ASSERT_TRUE(sp.Still(after));
    EXPECT_TRUE(sp.SamePage(before, after));
}

} // namespace
