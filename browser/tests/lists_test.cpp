// The file-type tests, the parent folder, the searches, the grid's pictures and their sort,
// and the scroll ranges, on a test phone whose files the cases write.
#include "browser_fixture.h"

#include "browser/browser_list_view.h"
#include "browser/browser_lists.h"
#include "browser/thumbnail_worker.h"

#include "common/text_render.h"
#include "font/font.h"

#include "test_pictures.h"

#include <filesystem>
#include <fstream>

namespace {

// Helpers for the cases below. Files are written on the host behind the phone's paths, and the
// browser then finds them through its own searches.
class ListsTest : public BrowserTest {
  protected:
    // Makes the parent folders first, so a case can name a deep path in one call. The default
    // content is a single byte, so a "picture" written this way is one by its name alone.
    void File(const std::string& phone_path, const std::string& text = "x") {
        std::filesystem::path host = PhoneHostPath(phone.phone, phone_path);
        std::filesystem::create_directories(host.parent_path());
        std::ofstream(host, std::ios::binary) << text;
    }
    void Folder(const std::string& phone_path) {
        std::filesystem::create_directories(PhoneHostPath(phone.phone, phone_path));
    }
    // Takes a phone path, not a host path. A failed ASSERT here leaves only this helper: the case
    // is marked failed but runs on.
    void Hide(LPCWSTR path) {
        ASSERT_TRUE(SetFileAttributesW(path, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY));
    }
    void Touch(const std::string& phone_path, int seconds) {
        std::filesystem::path host = PhoneHostPath(phone.phone, phone_path);
        // A day ago plus the seconds, so a larger number means a newer file: 5 is older than 40.
        auto t = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24) +
                 std::chrono::seconds(seconds);
        std::filesystem::last_write_time(host, t);
    }
    // Whether the text pixels of a colour-keyed image (all but its corner's colour) lie in the
    // grid image at (x, y).
    bool DrawnInGrid(const Image& text, LONG x, LONG y) {
        const Image& grid = g.images.ThumbnailGrid;
        // An image that would cross the grid's right or bottom edge counts as not drawn, which
        // also keeps the reads below from running past a row's end or the last row.
        if (!text.pixels || text.width <= 0 || x + text.width > grid.width ||
            y + text.height > grid.height)
            return false;
        // The top left pixel gives the key colour, so this works only for images whose ink does
        // not reach that corner.
        WORD key = text.pixels[0];
        int inked = 0;
        for (LONG r = 0; r < text.height; r++)
            for (LONG c = 0; c < text.width; c++) {
                WORD p = text.pixels[r * text.width + c];
                // Background pixels are passed over: whatever the grid shows between the letters
                // does not matter.
                if (p == key) continue;
                inked++;
                if (grid.pixels[(y + r) * grid.width + x + c] != p) return false;
            }
        // An image of nothing but key colour must fail, otherwise a blank rendering would be found
        // everywhere.
        return inked > 0;
    }
    // Copies the texts in list order, so that one comparison checks both the content and the sort.
    std::vector<std::u16string> Pictures() {
        std::vector<std::u16string> out;
        for (const BrowseItem& item : g.lists.PictureList)
            out.push_back(item.text);
        return out;
    }
};

// The dot is part of the match: ".wav" passes while "awav" and "wav" fail. Case is ignored, and
// .jpg and .jpeg have separate tests that refuse each other's names.
TEST_F(ListsTest, FileTypeTests) {
    struct Case {
        LPCWSTR name;
        bool (*test)(LPCWSTR);
        bool expect;
    } cases[] = {
        {u"a.wav", IsWavFileName, true},      {u"A.WAV", IsWavFileName, true},
        {u"awav", IsWavFileName, false},      {u"wav", IsWavFileName, false},
        {u".wav", IsWavFileName, true},       {u"x.veyra", IsThemeFileName, true},
        {u"x.exe", IsExeFileName, true},      {u"x.exec", IsExeFileName, false},
        {u"x.exec", IsExecFileName, true},    {u"p.jpg", IsJpgFileName, true},
        {u"p.jpeg", IsJpgFileName, false},    {u"p.jpeg", IsJpegFileName, true},
        {u"p.JPG", IsJpegFileName, false},    {u"p.Gif", IsGifFileName, true},
        {u"p.bmp", IsBmpFileName, true},      {u"p.png", IsPictureFileName, true},
        {u"p.txt", IsPictureFileName, false}, {u"pjpg", IsPictureFileName, false},
    };
    // The loop variable is a reference into the array, so the subtraction gives the failing row's
    // index.
    for (const Case& c : cases)
        EXPECT_EQ(c.test(c.name), c.expect) << &c - cases;
}

// The path is cut at its last backslash, so one that ends in a backslash loses only that. A parent
// at the root keeps its backslash instead of becoming empty.
TEST_F(ListsTest, ParentFolders) {
    struct Case {
        LPCWSTR path, parent;
    } cases[] = {
        {u"\\a\\b\\c.jpg", u"\\a\\b"},
        {u"\\a", u"\\"},
        {u"\\a\\b\\", u"\\a\\b"},
        {u"\\", u"\\"},
        {u"\\b", u"\\"},
        {u"\\ab", u"\\"},
    };
    for (const Case& c : cases) {
        WCHAR out[MAX_PATH];
        GetParentFolder(c.path, out, MAX_PATH);
        EXPECT_EQ(Str(out), Str(c.parent)) << Str(c.path).size();
    }
}

TEST_F(ListsTest, SubFolderMarks) {
    Open();
    EXPECT_TRUE(HasSubFolder(u"\\WINDOWS")); // never read
    Folder("\\Only hidden\\h");
    Hide(u"\\Only hidden\\h");
    // The one folder inside is hidden, and a hidden folder earns no mark.
    EXPECT_FALSE(HasSubFolder(u"\\Only hidden"));
    Folder("\\Shown\\v");
    EXPECT_TRUE(HasSubFolder(u"\\Shown"));
}

TEST_F(ListsTest, SearchesOnAFixtureTree) {
    Open();
    File("\\x.wav");
    File("\\Snd\\b.wav");
    File("\\Snd\\A.wav");
    File("\\Snd\\c.WAV");
    File("\\Snd\\Deep\\d.wav");
    File("\\Snd\\note.txt");
    File("\\Hidden\\h.wav");
    Hide(u"\\Hidden");
    File("\\Marks\\y.wav\\inner.txt"); // a folder named like a sound marks nothing
    // "\Snd\" and the 252 letters make 257 characters, which still fit in MAX_PATH (260). "\z.wav"
    // brings the path to 263, so the file must be left out.
    std::string long_name(252, 'n');
    File("\\Snd\\" + long_name + "\\z.wav"); // its path does not fit
    StringCchCopyW(g.BrowsedFolder, MAX_PATH, u"\\");
    RunFileSearch();
    std::vector<std::u16string> folders = g.lists.FoundFolderList;
    // Only folders that hold a sound themselves are listed, each before its subfolders. The hidden
    // folder is skipped with all it contains.
    std::vector<std::u16string> expect_folders = {u"\\", u"\\Snd", u"\\Snd\\Deep"};
    EXPECT_EQ(folders, expect_folders);
    // Files follow the order of their folders, and within one folder go by name without regard to
    // case: A, b, c.
    std::vector<std::u16string> expect_files = {u"\\x.wav", u"\\Snd\\A.wav", u"\\Snd\\b.wav",
                                                u"\\Snd\\c.WAV", u"\\Snd\\Deep\\d.wav"};
    EXPECT_EQ(g.lists.FoundFileList, expect_files);
    EXPECT_EQ(g.FoundFileCount, 5);
    BuildFileDisplayList();
    EXPECT_EQ(g.lists.DisplayList.size(), 5u);
    EXPECT_EQ(g.lists.AddedFlags, std::vector<BYTE>(5, 0));
}

TEST_F(ListsTest, HiddenFilesCountAndFoldersListOnce) {
    Open();
    File("\\P\\a.exe");
    File("\\P\\b.exe");
    // Unlike a hidden folder, a hidden file is still found.
    ASSERT_TRUE(SetFileAttributesW(u"\\P\\b.exe", FILE_ATTRIBUTE_HIDDEN));
    File("\\P\\x.exe\\inner.txt");
    g.IsProgramList = 1;
    StringCchCopyW(g.BrowsedFolder, MAX_PATH, u"\\P");
    RunFileSearch();
    EXPECT_EQ(g.lists.FoundFolderList, std::vector<std::u16string>{u"\\P"});
    std::vector<std::u16string> expect = {u"\\P\\a.exe", u"\\P\\b.exe"};
    EXPECT_EQ(g.lists.FoundFileList, expect);
}

TEST_F(ListsTest, PicturesByNameAndTime) {
    Open();
    const char* names[] = {"c.png", "A.jpg", "b.gif", "d.bmp", "e.jpeg"};
    // Paired with the names by index. In order of time they run d (5), A and b (10), c (30), e
    // (40), which differs from the order of the names.
    int times[] = {30, 10, 10, 5, 40};
    for (int i = 0; i < 5; i++) {
        File(std::string("\\Pics\\") + names[i]);
        Touch(std::string("\\Pics\\") + names[i], times[i]);
    }
    File("\\Pics\\note.txt");
    File("\\Pics\\sub.jpg\\x.txt");
    LayoutThumbnailGrid();
    StringCchCopyW(g.BrowsedFolder, MAX_PATH, u"\\Pics");
    LoadTN(0);
    std::vector<std::u16string> by_name = {u"\\Pics\\A.jpg", u"\\Pics\\b.gif", u"\\Pics\\c.png",
                                           u"\\Pics\\d.bmp", u"\\Pics\\e.jpeg"};
    EXPECT_EQ(Pictures(), by_name);
    g.SortAscending = 0;
    // With 1 the list already held is sorted again; GridNumbers relies on this too, to keep the
    // entries it puts in.
    LoadTN(1);
    EXPECT_EQ(Pictures(), std::vector<std::u16string>(by_name.rbegin(), by_name.rend()));
    // The list now runs from e.jpeg down to A.jpg, so a sort that keeps the order of equal times
    // leaves b.gif ahead of A.jpg.
    g.SortByTime = 1;
    g.SortAscending = 1;
    LoadTN(1);
    // A.jpg and b.gif share a time: they keep the order they had.
    std::vector<std::u16string> by_time = {u"\\Pics\\d.bmp", u"\\Pics\\b.gif", u"\\Pics\\A.jpg",
                                           u"\\Pics\\c.png", u"\\Pics\\e.jpeg"};
    EXPECT_EQ(Pictures(), by_time);
    g.SortAscending = 0;
    LoadTN(1);
    EXPECT_EQ(Pictures().front(), u"\\Pics\\e.jpeg");
    EXPECT_EQ(Pictures().back(), u"\\Pics\\d.bmp");
}

TEST_F(ListsTest, GridNumbers) {
    struct Case {
        LONG w, h, pictures, rows;
        bool scrolls;
    } cases[] = {
        {240, 320, 0, 0, false},   {240, 320, 1, 1, false},     {240, 320, 4, 1, false},
        {240, 320, 5, 2, false},   {240, 320, 100, 25, true},   {240, 320, 1100, 275, true},
        {480, 800, 100, 13, true}, {480, 800, 1100, 138, true},
    };
    for (const Case& c : cases) {
        Open(c.w, c.h);
        LayoutThumbnailGrid();
        StringCchCopyW(g.BrowsedFolder, MAX_PATH, u"\\None");
        LoadTN(0);
        // The numbers for c.pictures: the listing is replaced by the count.
        g.PictureCount = c.pictures;
        g.lists.PictureList.assign(c.pictures, BrowseItem{});
        LoadTN(1);
        LONG grid = g.GridCellSize * c.rows;
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " " << c.pictures);
        // Division rounded up: with four columns 5 pictures give (5 + 3) / 4 = 2 rows, and with
        // eight columns 100 give 107 / 8 = 13.
        EXPECT_EQ((c.pictures + g.GridColumns - 1) / g.GridColumns, c.rows);
        if (c.scrolls) {
            // Offsets go negative as the grid moves up, so the limit is half the screen's height
            // less the height of all rows.
            EXPECT_EQ(g.ScrollLimit, c.h / 2 - grid);
            EXPECT_EQ(g.ScrollMarkRange, g.ScrollLimit - c.h / 4);
            LONG v = g.layout.BottomBarTop - 32 - g.StatusBarHeight;
            // The range is negative here, so the minus sign makes the length positive. Multiplying
            // before dividing keeps the integer result from falling to zero.
            EXPECT_EQ(g.ScrollMarkLength, -(v * v / g.ScrollMarkRange));
            // The image holds one and a half screens besides the rows: 480 pixels on a screen 320
            // high, 1200 on one 800 high.
            EXPECT_EQ(g.lists.GridImageHeight, (LONG)(1.5 * c.h) + grid);
        } else {
            EXPECT_EQ(g.ScrollLimit, 0);
            EXPECT_EQ(g.ScrollMarkLength, 0);
            EXPECT_EQ(g.lists.GridImageHeight, (LONG)(1.5 * c.h));
        }
        EXPECT_EQ(GetImageSize(g.images.ThumbnailGrid).cy, g.lists.GridImageHeight);
        EXPECT_EQ(g.lists.GridScrollMarkLength, g.ScrollMarkLength);
    }
}

TEST_F(ListsTest, ListScrollRange) {
    Open();
    // 320 / 28 - 3 = 8 rows fit.
    SetListScrollRange(7);
    EXPECT_EQ(g.ScrollLimit, 0);
    EXPECT_EQ(g.ScrollMarkLength, 0);
    // The eighth entry is the first to scroll: half the screen less eight rows is 160 - 224 = -64.
    SetListScrollRange(8);
    EXPECT_EQ(g.ScrollLimit, 160 - 8 * 28);
    EXPECT_LT(g.ScrollMarkLength, 0 + 1000);
    EXPECT_NE(g.ScrollMarkLength, 0);
}

TEST_F(ListsTest, TheRingRendersOnlyTheRowsThatEnter) {
    Open();
    LayoutThumbnailGrid();
    // Two letters name each file, from "aa" to "bn", so the order of names is the order of
    // creation.
    for (int i = 0; i < 40; i++)
        File("\\S\\" + std::string(1, (char)('a' + i / 26)) + std::string(1, (char)('a' + i % 26)) +
             ".wav");
    StringCchCopyW(g.BrowsedFolder, MAX_PATH, u"\\S");
    LoadFileList();
    ASSERT_EQ(g.FoundFileCount, 40);
    EXPECT_EQ(g.RingRows, g.RingCapacity);
    DrawFileRows(0);
    EXPECT_EQ(g.lists.RowsRendered, g.RingRows);
    g.lists.RowsRendered = 0;
    // One row height further down, a single new row enters at the bottom and the others are
    // reused.
    DrawFileRows(28);
    EXPECT_EQ(g.lists.RowsRendered, 1);
    DrawFileRows(0);
    // The counter was not reset, so this is the row from the step down plus the one that comes
    // back at the top.
    EXPECT_EQ(g.lists.RowsRendered, 2);
    g.lists.RowsRendered = 0;
    // A jump of one row more than the ring holds leaves no row in common with the last drawing, so
    // all are rendered anew.
    DrawFileRows(28 * g.RingRows + 28);
    EXPECT_EQ(g.lists.RowsRendered, g.RingRows);
}

TEST_F(ListsTest, ATallScreenDrawsEveryRow) {
    Open(480, 800);
    LayoutThumbnailGrid();
    EXPECT_EQ(g.RingCapacity, 26);
    EXPECT_GE(g.lists.RowRing.size(), 26u);
    // Thirty files exceed the ring's 26 rows, so its capacity sets the count. Starting at 100
    // keeps the numbers equally long.
    for (int i = 0; i < 30; i++)
        File("\\S\\r" + std::to_string(100 + i) + ".wav");
    StringCchCopyW(g.BrowsedFolder, MAX_PATH, u"\\S");
    LoadFileList();
    EXPECT_EQ(g.RingRows, 26);
    DrawFileList(0);
    EXPECT_EQ(g.lists.RowsRendered, 26);
}

TEST_F(ListsTest, AnEmptyFolderTitlesItsGrid) {
    Open();
    LayoutThumbnailGrid();
    Folder("\\Empty");
    StringCchCopyW(g.BrowsedFolder, MAX_PATH, u"\\Empty");
    LoadTN(0);
    EXPECT_EQ(g.PictureCount, 0);
    EXPECT_EQ(g.ScrollLimit, 0);
    // The folder's name alone above "no picture here.", in the band above the first row.
    const LONG H = g.ScreenHeight;
    Image title;
    // Renders the expected title with the same settings and looks for its pixels in the grid. The
    // rendering must come first, because the position depends on the height it gives.
    auto title_drawn = [&](LPCWSTR text) {
        RenderText(title, g.display, g.TextHeight, 400, 0x0A0A0A, text, DT_CENTER | DT_WORDBREAK,
                   g.ScreenWidth - 10, H / 2, 0, 0xC8C8C8, FALSE, 0);
        // For a title 20 pixels high on a 320 screen: (14 - 20) / 2 + 25 + 160 = 182.
        return DrawnInGrid(title, 0, (28 / 2 - title.height) / 2 + 25 + H / 2);
    };
    EXPECT_TRUE(title_drawn(u"\\Empty"));
    EXPECT_TRUE(DrawnInGrid(g.images.NoPictureImage, 8, 55 + H / 2));
    // A picture copied in appears on the refresh, counted in the title.
    ASSERT_TRUE(WritePhonePicture(phone.phone, "\\Empty\\a.png", SolidTestPicture(8, 8, 0xF800),
                                  PictureFormat::Png));
    RefreshThumbnails();
    EXPECT_EQ(g.PictureCount, 1);
    EXPECT_TRUE(title_drawn(u"\\Empty (1)"));
    // The refresh must also clear the old message, not just add the picture.
    EXPECT_FALSE(DrawnInGrid(g.images.NoPictureImage, 8, 55 + H / 2));
}

} // namespace
