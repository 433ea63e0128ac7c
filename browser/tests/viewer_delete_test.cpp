// Deleting the viewed picture: which picture takes its place, the grid closing up, the
// title, the scroll range, and a deletion that fails.
#include "viewer_fixture.h"

#include "file/files.h"

namespace {

// Checks a deletion from two sides: Exists looks at the host file behind the phone path, and
// Listed copies the paths held in memory. The two have to change together, or both stay as they
// were.
class DeleteTest : public ViewerTest {
  protected:
    bool Exists(int i) { return std::filesystem::exists(Host(PicturePath(i))); }
    std::vector<std::u16string> Listed() {
        std::vector<std::u16string> out;
        for (const BrowseItem& item : g.lists.PictureList)
            out.push_back(item.text);
        return out;
    }
};

// The picture after the deleted one takes over its index, so deleting 0 or 1 keeps the index.
// Deleting the last one, 2, has no successor and falls back to index 1.
TEST_F(DeleteTest, TheNeighboursCloseUpAroundTheDeletedPicture) {
    struct Case {
        LONG at;
        LONG index;
        // 0x1234 is what Centre returns for an image without pixels. Here it only marks the case
        // whose next slot is not compared.
        WORD current, next;
    } cases[] = {{0, 0, kGreen, kBlue}, {1, 0, kRed, kBlue}, {2, 1, kGreen, 0x1234}};
    for (const Case& c : cases) {
        // Each case needs all three files again, since the case before deleted one of them.
        std::filesystem::remove_all(Host("\\P"));
        Folder({kRed, kGreen, kBlue});
        const std::vector<WORD> colours = {kRed, kGreen, kBlue};
        View(c.at);
        ASSERT_TRUE(DeletePicture()) << c.at;
        EXPECT_FALSE(Exists(c.at));
        EXPECT_EQ(g.PictureCount, 2);
        EXPECT_EQ(g.lists.PictureList.size(), 2u);
        EXPECT_EQ(g.viewer.Index, c.index);
        EXPECT_EQ(g.ViewMode, ViewPicture);
        EXPECT_EQ(CurrentColour(), c.current) << c.at;
        if (c.next != 0x1234) {
            EXPECT_EQ(NextColour(), c.next) << c.at;
        }
        EXPECT_TRUE(RingIsWhole());
        // The cells after the deleted one moved back by one; the old last one is empty.
        std::vector<WORD> left;
        // The colours expected in the grid, in order: deleting 1 leaves red and blue, so blue has
        // to move from cell 2 to cell 1.
        for (size_t i = 0; i < colours.size(); i++)
            if ((LONG)i != c.at) left.push_back(colours[i]);
        EXPECT_EQ(CellColour(0), left[0]) << c.at;
        EXPECT_EQ(CellColour(1), left[1]) << c.at;
        EXPECT_NE(CellColour(2), kBlue) << c.at;
        // Files are not renamed when the grid closes up: after deleting p1 the list still holds p0
        // and p2, so the deleted path must be absent.
        for (const std::u16string& path : Listed())
            EXPECT_NE(path, u"\\P\\p" + std::u16string(1, (char16_t)(u'0' + c.at)) + u".png");
    }
}

TEST_F(DeleteTest, TheOnlyPictureLeavesAnEmptyGrid) {
    Folder({kRed});
    View(0);
    // Deleting the last remaining picture still returns success, but with nothing left to view the
    // mode goes back to the grid.
    ASSERT_TRUE(DeletePicture());
    EXPECT_FALSE(Exists(0));
    EXPECT_EQ(g.PictureCount, 0);
    EXPECT_TRUE(g.lists.PictureList.empty());
    EXPECT_EQ(g.ViewMode, ViewGrid);
    EXPECT_EQ(g.ScrollLimit, 0);
    EXPECT_NE(CellColour(0), kRed);
}

TEST_F(DeleteTest, TheScrollRangeFollowsTheNewRowCount) {
    // 13 pictures in 4 columns make 4 rows, more than the screen holds; 12 make 3.
    std::vector<WORD> colours(13, kYellow);
    Folder(colours);
    // ScrollLimit is negative while the grid is taller than the screen and 0 when it fits. Without
    // this check the zeros below could pass on a grid that never scrolled.
    ASSERT_LT(g.ScrollLimit, 0);
    View(5);
    ASSERT_TRUE(DeletePicture());
    EXPECT_EQ(g.PictureCount, 12);
    EXPECT_EQ(g.ScrollLimit, 0);
    EXPECT_EQ(g.ScrollMarkLength, 0);
    // LeaveViewer copies this kept length back to ScrollMarkLength, so an old value here would
    // bring the scroll mark back on leaving.
    EXPECT_EQ(g.lists.GridScrollMarkLength, 0);
}

TEST_F(DeleteTest, TheTitleCountsThePicturesLeft) {
    Folder({kRed, kGreen, kBlue});
    // The title band of the grid as LoadTN draws it for two pictures.
    std::filesystem::remove(Host(PicturePath(2)));
    Browse();
    const Image& grid = g.images.ThumbnailGrid;
    LONG top = g.ScreenHeight / 2, rows = ScaleForDpi(50);
    // The band is copied because the next Browse draws into the same grid image. Comparing against
    // pixels drawn for two pictures avoids spelling out the title here.
    std::vector<WORD> expected(grid.pixels + top * grid.width,
                               grid.pixels + (top + rows) * grid.width);
    ASSERT_TRUE(WritePhonePicture(phone.phone, PicturePath(2), SolidTestPicture(120, 90, kBlue),
                                  PictureFormat::Png));
    Browse();
    View(2);
    ASSERT_TRUE(DeletePicture());
    std::vector<WORD> shown(grid.pixels + top * grid.width,
                            grid.pixels + (top + rows) * grid.width);
    EXPECT_EQ(shown, expected);
}

TEST_F(DeleteTest, DuringAPassTheWorkerIsStoppedAndAskedAgain) {
    Folder({kRed, kGreen, kBlue});
    View(1);
    // The flag is set by hand. ThumbnailAbort at 0 lets a pass run and at 1 holds it off, so its
    // value after the deletion tells whether a new pass was requested.
    g.ThumbnailBusy = 1; // as seen by the deletion: a pass was running
    g.ThumbnailAbort = 0;
    ASSERT_TRUE(DeletePicture());
    EXPECT_EQ(g.ThumbnailAbort, 0) << "a new pass was asked for";
    g.ThumbnailBusy = 0;
    View(1);
    // Starting from 0 makes the 1 below the deletion's own doing.
    g.ThumbnailAbort = 0;
    ASSERT_TRUE(DeletePicture());
    EXPECT_EQ(g.ThumbnailAbort, 1) << "no pass ran: none is asked for";
}

TEST_F(DeleteTest, AFailedDeletionKeepsEverythingAndShowsThePicture) {
    Folder({kRed, kGreen, kBlue});
    View(1);
    ASSERT_TRUE(SetFileAttributesW(u"\\P\\p1.png", FILE_ATTRIBUTE_READONLY));
    std::vector<std::u16string> before = Listed();
    WORD cell1 = CellColour(1);
    // Cleared first, so that the error read below comes from this deletion and not from an earlier
    // call.
    SetLastError(0);
    EXPECT_EQ(DeletePicture(), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    EXPECT_TRUE(Exists(1));
    EXPECT_EQ(Listed(), before);
    EXPECT_EQ(g.PictureCount, 3);
    EXPECT_EQ(CellColour(1), cell1);
    EXPECT_EQ(g.viewer.Index, 1);
    EXPECT_EQ(CurrentColour(), kGreen) << "the picture, not a placeholder";
    EXPECT_EQ(PreviousColour(), kRed);
    EXPECT_EQ(NextColour(), kBlue);
    // The neighbours keep their own pictures to zoom from: moving and zooming shows blue.
    ShowNextPicture(1, 0);
    // Zooming needs the decoder kept with the slot, so this catches a failed deletion that
    // restores the neighbours' pixels but not what they are zoomed from.
    StartZoom(VK_UP_KEY);
    ASSERT_EQ(g.ViewMode, ViewZoom);
    EXPECT_EQ(Centre(g.images.ZoomBuffer), kBlue);
    SetFileAttributesW(u"\\P\\p1.png", FILE_ATTRIBUTE_NORMAL);
}

} // namespace
