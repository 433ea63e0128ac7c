// The grid's watch of its folder: a file that arrives or leaves reloads the grid; a watch
// ended, or another view, leaves it alone.
#include "browser_fixture.h"

#include "browser/browser_lists.h"
#include "browser/thumbnail_worker.h"

#include "test_pictures.h"

#include <filesystem>
#include <fstream>

namespace {

class FolderWatchTest : public BrowserTest {
  protected:
    void File(const std::string& phone_path) {
        std::filesystem::path host = PhoneHostPath(phone.phone, phone_path);
        std::filesystem::create_directories(host.parent_path());
        std::ofstream(host, std::ios::binary) << "x";
    }
    void ShowGrid(LPCWSTR folder) {
        Open();
        LayoutThumbnailGrid();
        StringCchCopyW(g.BrowsedFolder, MAX_PATH, folder);
        g.ViewMode = ViewGrid;
        LoadTN(0);
    }
    bool PicturesBecome(LONG n, int timeout_ms = 20000) {
        return WaitFor(
            [&] {
                PumpMessages();
                return g.PictureCount == n;
            },
            timeout_ms);
    }
};

TEST_F(FolderWatchTest, TheGridFollowsItsFolder) {
    File("\\P\\a.png");
    ShowGrid(u"\\P");
    EXPECT_EQ(g.WatchActive, 1);
    EXPECT_EQ(g.PictureCount, 1);

    File("\\P\\b.png");
    EXPECT_TRUE(PicturesBecome(2));
    std::filesystem::remove(PhoneHostPath(phone.phone, "\\P\\a.png"));
    EXPECT_TRUE(PicturesBecome(1));
    // A file in a sub-folder is not the grid's.
    File("\\P\\Sub\\c.png");
    EXPECT_FALSE(PicturesBecome(2, 500));

    // In the folder list the message is ignored; the grid reloads only when shown.
    g.ViewMode = ViewFolders;
    File("\\P\\d.png");
    EXPECT_FALSE(PicturesBecome(2, 500));

    g.ViewMode = ViewGrid;
    StopFolderWatch();
    EXPECT_EQ(g.WatchActive, 0);
    File("\\P\\e.png");
    EXPECT_FALSE(PicturesBecome(3, 500));
}

TEST_F(FolderWatchTest, AMissingFolderIsNotWatched) {
    ShowGrid(u"\\Gone");
    EXPECT_EQ(g.WatchActive, 0);
    EXPECT_EQ(g.PictureCount, 0);
}

} // namespace
