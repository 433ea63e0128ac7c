// The grid's geometry, the worker's pass over a fixture folder, damaged pictures, the abort
// and the thumbnail cache files.
#include "browser_fixture.h"

#include "browser/browser_lists.h"
#include "browser/thumbnail_worker.h"

#include "file/crt_file.h"
#include "high_dpi_copy.h"
#include "kernel/handle.h"
#include "test_pictures.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// Tests the thumbnail grid from its layout to the pixels the worker thread paints. A pass test
// opens the browser, starts the worker, lets Browse lay out the grid and load a folder, and then
// asks for a pass; results are read from g, which the worker changes too, so RunPass waits until
// the pass is over. TearDown stops the worker before the base class takes its surroundings down.
// The cache tests read and write .lumo files directly as well as through passes.
class ThumbnailTest : public BrowserTest {
  protected:
    void TearDown() override {
        StopThumbnailWorker();
        BrowserTest::TearDown();
    }
    WORD GridPixel(LONG x, LONG y) {
        const Image& grid = g.images.ThumbnailGrid;
        return grid.pixels[y * grid.width + x];
    }
    void Browse(LPCWSTR folder) {
        // The layout comes first, and the folder name before LoadTN, which lists the pictures of
        // BrowsedFolder.
        LayoutThumbnailGrid();
        StringCchCopyW(g.BrowsedFolder, MAX_PATH, folder);
        LoadTN(0);
    }
    void RunPass() {
        // Read before the request, since a short pass could end before the next line; the wait
        // needs a higher count and an idle worker.
        LONG before = g.lists.PassCount;
        RequestThumbnailPass();
        ASSERT_TRUE(WaitFor([&] { return g.lists.PassCount > before && !g.ThumbnailBusy; }));
    }
    void WriteRaw(LPCWSTR path, const std::vector<uint8_t>& bytes) {
        FILE* f = _wfopen(path, u"wb");
        ASSERT_NE(f, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
};

TEST_F(ThumbnailTest, GridGeometry) {
    struct Case {
        LONG w, h, columns, cell, thumb;
    } cases[] = {{240, 320, 4, 60, 58}, {320, 240, 5, 64, 62}};
    // 240 / 60 = 4 columns of 240 / 4 = 60; 320 / 60 = 5 columns of 320 / 5 = 64. A thumbnail is 2
    // smaller than its cell.
    for (const Case& c : cases) {
        Open(c.w, c.h, false);
        LayoutThumbnailGrid();
        EXPECT_EQ(g.GridColumns, c.columns);
        EXPECT_EQ(g.GridCellSize, c.cell);
        EXPECT_EQ(g.GridThumbSize, c.thumb);
        EXPECT_EQ(g.layout.RotateLeftEdge, c.w / 3);
        EXPECT_EQ(g.layout.RotateRightEdge, c.w - c.w / 3);
    }
    Open(240, 320, false);
    LayoutThumbnailGrid();
    LONG x, y;
    // Index 4 is the first cell of the second row: x is the border of 1, y is half the height,
    // 160, plus 50 and one cell.
    ThumbnailCellOrigin(4, &x, &y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 160 + 50 + 60);
}

// The phone's own high-resolution screens, upright and turned.
TEST(ThumbnailHighDpi, GridGeometryOfTheHighResolutionScreens) {
    // The filter takes in every test of the class below, so a test added there runs through this
    // one.
    EXPECT_TRUE(RunAtHighDpi("ThumbnailHighDpiCopy.*"));
}

class ThumbnailHighDpiCopy : public ThumbnailTest {
    void SetUp() override {
        REQUIRE_HIGH_DPI_COPY();
        ThumbnailTest::SetUp();
    }
};

TEST_F(ThumbnailHighDpiCopy, GridGeometry) {
    struct Case {
        LONG w, h, columns, cell, thumb;
    } cases[] = {{480, 800, 4, 120, 116}, {800, 480, 6, 133, 129}};
    for (const Case& c : cases) {
        Open(c.w, c.h, false);
        LayoutThumbnailGrid();
        EXPECT_EQ(g.GridColumns, c.columns) << c.w;
        EXPECT_EQ(g.GridCellSize, c.cell) << c.w;
        EXPECT_EQ(g.GridThumbSize, c.thumb) << c.w;
        EXPECT_EQ(g.GridTop, c.h / 2 + 100) << c.w;
        // 800 / 56 - 2 = 12 both ways round: the longer side counts, not the width.
        EXPECT_EQ(g.RingCapacity, 800 / 56 - 2) << c.w;
        LONG x, y;
        ThumbnailCellOrigin(c.columns + 1, &x, &y);
        EXPECT_EQ(x, 2 + c.cell) << c.w;
        EXPECT_EQ(y, g.GridTop + c.cell) << c.w;
    }
    // 1,100 pictures in four columns: 275 rows, more than a byte holds.
    Open(480, 800);
    LayoutThumbnailGrid();
    StringCchCopyW(g.BrowsedFolder, MAX_PATH, u"\\None");
    LoadTN(0);
    // Count and list are set by hand and must agree. LoadTN(1) then sizes the grid from them
    // without listing the folder, which would bring the count back to 0.
    g.PictureCount = 1100;
    g.lists.PictureList.assign(1100, BrowseItem{});
    LoadTN(1);
    // 275 rows of 120 are 33000, so the limit is -32600. A byte would keep 275 - 256 = 19 rows and
    // give -1880.
    EXPECT_EQ(g.ScrollLimit, 400 - 120 * 275);
    EXPECT_EQ(g.lists.GridImageHeight, 1200 + 120 * 275);
}

TEST_F(ThumbnailTest, APassFillsEveryCell) {
    Open();
    ASSERT_TRUE(StartThumbnailWorker());
    // a: larger than a cell, its centre red; b: smaller, blue at the cell's top-left.
    ASSERT_TRUE(WritePhonePicture(phone.phone, "\\P\\a.png",
                                  MarkerPicture(116, 116, 0x07E0, 0xF800, 29, 29, 58),
                                  PictureFormat::Png));
    ASSERT_TRUE(WritePhonePicture(phone.phone, "\\P\\b.png", SolidTestPicture(20, 20, 0x001F),
                                  PictureFormat::Png));
    Browse(u"\\P");
    ASSERT_EQ(g.PictureCount, 2);
    // The last pixel of the second thumbnail, taken before the pass. b is 20 wide and must not be
    // stretched over it.
    WORD background = GridPixel(61 + 57, g.GridTop + 57);
    RunPass();
    EXPECT_EQ(GridPixel(1 + 29, g.GridTop + 29), 0xF800);
    EXPECT_EQ(GridPixel(61 + 5, g.GridTop + 5), 0x001F);
    EXPECT_EQ(GridPixel(61 + 57, g.GridTop + 57), background); // the rest of the cell kept
}

TEST_F(ThumbnailTest, DamagedPicturesShowTheirStandIn) {
    Open();
    ASSERT_TRUE(StartThumbnailWorker());
    DamagedPicture kinds[] = {DamagedPicture::CutShort, DamagedPicture::GarbageAfterHeader,
                              DamagedPicture::ZeroBytes, DamagedPicture::HugeBmpHeader,
                              DamagedPicture::TextAsGif};
    const char* names[] = {"a.jpg", "b.png", "c.png", "d.bmp", "e.gif"};
    for (int i = 0; i < 5; i++)
        ASSERT_TRUE(WriteDamagedPicture(phone.phone, std::string("\\D\\") + names[i], kinds[i]));
    Browse(u"\\D");
    ASSERT_EQ(g.PictureCount, 5);
    RunPass();
    // The stand-in is white text on black at the top of each cell.
    for (LONG i = 0; i < 5; i++) {
        LONG x, y;
        ThumbnailCellOrigin(i, &x, &y);
        // Both colours are asked for, since a cell of one plain colour would prove nothing.
        bool white = false, black = false;
        for (LONG yy = y; yy < y + 12; yy++)
            for (LONG xx = x; xx < x + g.GridThumbSize; xx++) {
                WORD p = GridPixel(xx, yy);
                white |= p == 0xFFFF;
                black |= p == 0;
            }
        EXPECT_TRUE(white && black) << names[i];
    }
}

TEST_F(ThumbnailTest, EmptyListsAbortsAndLateRequests) {
    Open();
    ASSERT_TRUE(StartThumbnailWorker());
    Browse(u"\\Nothing");
    RunPass();
    EXPECT_EQ(g.ThumbnailBusy, 0);
    AbortThumbnails(); // idle: at once
    // Thirty pictures give the worker enough to do that it can be seen at work and stopped on the
    // way.
    for (int i = 0; i < 30; i++)
        ASSERT_TRUE(WritePhonePicture(phone.phone, "\\M\\p" + std::to_string(i) + ".png",
                                      SolidTestPicture(240, 320, 0x07E0), PictureFormat::Png));
    Browse(u"\\M");
    LONG before = g.lists.PassCount;
    RequestThumbnailPass();
    ASSERT_TRUE(WaitFor([&] { return g.ThumbnailBusy == 1; }));
    AbortThumbnails();
    EXPECT_EQ(g.ThumbnailBusy, 0); // returned only once the pass had ended
    EXPECT_EQ(g.lists.PassCount, before + 1);
    // A request made during a pass runs after it.
    RequestThumbnailPass();
    ASSERT_TRUE(WaitFor([&] { return g.ThumbnailBusy == 1; }));
    RequestThumbnailPass();
    // Three more than before: the aborted pass, the next one and the one asked for while that was
    // running.
    EXPECT_TRUE(WaitFor([&] { return g.lists.PassCount >= before + 3; }));
}

TEST_F(ThumbnailTest, CacheNames) {
    WCHAR name[MAX_PATH];
    ASSERT_TRUE(MakeThumbnailCacheName(u"\\a\\b.jpg", name));
    EXPECT_EQ(Str(name), u"_a_b.jpg.lumo");
    // 1 + 256 characters and the 5 of .lumo make 262, above MAX_PATH, so no name is made rather
    // than a cut one.
    std::u16string long_path(256, u'x');
    EXPECT_FALSE(MakeThumbnailCacheName((u"\\" + long_path).c_str(), name));
}

TEST_F(ThumbnailTest, CacheFilesRoundTripAndBadOnesAreIgnored) {
    Open();
    Image image;
    ASSERT_TRUE(CreateBlankImage(image, g.display, 10, 8, 0x33, FALSE, 0));
    // A buffer that once held a larger picture writes only the bytes in use.
    ASSERT_TRUE(ReserveImagePixels(image, 4000));
    ASSERT_TRUE(WriteThumbnailFile(image, u"\\t.lumo"));
    // 20 bytes of header and 160 of pixels; the 4000 reserved do not show in the file.
    EXPECT_EQ(std::filesystem::file_size(PhoneHostPath(phone.phone, "\\t.lumo")), 20u + 10 * 8 * 2);
    Image back;
    FILETIME stamp{};
    ASSERT_TRUE(ReadThumbnailFile(back, u"\\t.lumo", &stamp));
    EXPECT_EQ(back.width, 10);
    EXPECT_EQ(back.height, 8);
    EXPECT_EQ(back.pixels[0], image.pixels[0]);
    EXPECT_NE(stamp.dwHighDateTime, 0u);

    auto header = [](int32_t w, int32_t h, int32_t n, size_t body) {
        // Width, height and byte count take the first 12 bytes, the other 8 stay 0. n is what the
        // header claims and body what follows it, so the two can disagree.
        std::vector<uint8_t> out(20 + body, 0);
        memcpy(&out[0], &w, 4);
        memcpy(&out[4], &h, 4);
        memcpy(&out[8], &n, 4);
        return out;
    };
    struct Case {
        const char* what;
        // 10 x 10 needs 200 bytes, so 100 is too few; 4 x 4 needs 32, so 40 is accepted with 8 to
        // spare, while 32 announced and 10 present is refused.
        std::vector<uint8_t> bytes;
        bool ok;
    } cases[] = {
        {"n too small", header(10, 10, 100, 100), false},
        {"width 0", header(0, 10, 200, 200), false},
        {"width 20000", header(20000, 1, 40000, 40000), false},
        {"n of 1 GiB", header(4, 4, 1 << 30, 32), false},
        {"short file", header(4, 4, 32, 10), false},
        {"n above w x h x 2", header(4, 4, 40, 40), true},
    };
    for (const Case& c : cases) {
        WriteRaw(u"\\bad.lumo", c.bytes);
        Image read;
        EXPECT_EQ(ReadThumbnailFile(read, u"\\bad.lumo", &stamp), c.ok ? 1 : 0) << c.what;
        if (!c.ok) {
            EXPECT_EQ(read.width, 0) << c.what;
        }
    }
}

TEST_F(ThumbnailTest, TheCachePassUsesOnlyNewerStampsAndNeverWritesPng) {
    Open();
    ASSERT_TRUE(StartThumbnailWorker());
    g.NoThumbnailCache = 0;
    ASSERT_TRUE(WritePhonePicture(phone.phone, "\\C\\a.jpg", SolidTestPicture(58, 58, 0xF800),
                                  PictureFormat::Jpeg));
    ASSERT_TRUE(WritePhonePicture(phone.phone, "\\C\\b.png", SolidTestPicture(58, 58, 0x001F),
                                  PictureFormat::Png));
    // Pictures older than the stamps the pass writes (stamps count whole seconds).
    for (const char* name : {"\\C\\a.jpg", "\\C\\b.png"})
        std::filesystem::last_write_time(PhoneHostPath(phone.phone, name),
                                         std::filesystem::file_time_type::clock::now() -
                                             std::chrono::hours(1));
    Browse(u"\\C");
    RunPass();
    EXPECT_TRUE(std::filesystem::exists(PhoneHostPath(phone.phone, "\\_C_a.jpg.lumo")));
    EXPECT_FALSE(std::filesystem::exists(PhoneHostPath(phone.phone, "\\_C_b.png.lumo")));
    // Browsed again so that the list is loaded anew and its flag tells about the second pass.
    Browse(u"\\C");
    RunPass();
    EXPECT_EQ(g.lists.PictureList[0].flag, 1); // from the cache
    // A stamp equal to the picture's time is not used.
    Image cached;
    FILETIME stamp{};
    ASSERT_TRUE(ReadThumbnailFile(cached, u"\\_C_a.jpg.lumo", &stamp));
    FILETIME local{}, utc{};
    local = stamp;
    // The stamp is kept in local time and SetFileTime takes UTC; without this step the two times
    // would differ by the time zone.
    LocalFileTimeToFileTime(&local, &utc);
    HANDLE h = CreateFileW(u"\\C\\a.jpg", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, 0);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    SetFileTime(h, nullptr, nullptr, &utc);
    // Closed before the pass, because a share mode of 0 keeps others from opening the picture.
    CloseHandle(h);
    Browse(u"\\C");
    RunPass();
    EXPECT_EQ(g.lists.PictureList[0].flag, 0);
}

} // namespace
