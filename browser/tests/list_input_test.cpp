// Taps on the lists and the grid, the menus and the choice bars, and what each choice hands
// to the settings program.
#include "browser_fixture.h"

#include "browser/browser_list_view.h"
#include "browser/browser_lists.h"

#include "registry/state.h"
#include "test_pictures.h"

#include <filesystem>
#include <fstream>

namespace {

// Drives the lists, the grid, the menus and the choice bars with pen presses at computed
// positions, then checks the browser's state, the registry values and the messages that reach the
// settings window. A case puts files on the phone, opens a view with OpenGrid or Files, and taps.
// Tap presses, moves the press time back and releases, so a hold takes no real time. Positions
// come from the layout and the menu's current place, so the view must be open before they are
// computed.
class ListInputTest : public BrowserTest {
  protected:
    void File(const std::string& phone_path) {
        std::filesystem::path host = PhoneHostPath(phone.phone, phone_path);
        // A stream does not create missing folders; without this the file would silently not be
        // written.
        std::filesystem::create_directories(host.parent_path());
        std::ofstream(host, std::ios::binary) << "x";
    }
    // The grid of \P with these pictures, shown.
    void OpenGrid(const std::vector<std::string>& pictures) {
        Open();
        LayoutThumbnailGrid();
        for (const std::string& name : pictures)
            File("\\P\\" + name);
        // LoadTN reads the folder named here, so the files and this path must be in place before
        // it runs.
        StringCchCopyW(g.BrowsedFolder, MAX_PATH, u"\\P");
        LoadTN(0);
        g.ViewMode = ViewGrid;
    }
    // A press held held_ms, moved by (dx, dy) before the release.
    void Tap(LONG x, LONG y, DWORD held_ms = 120, LONG dx = 0, LONG dy = 0) {
        // The release measures the hold from PressTick, which is set back only after the press has
        // stored its own time. The default of 120 ms is long enough for a list row and too short
        // to toggle the viewer's bars. No move is sent between, so a shift is seen at the release
        // alone.
        BrowserPenDown(x, y);
        g.PressTick = GetTickCount() - held_ms;
        BrowserPenUp(x + dx, y + dy);
    }
    // The rows start at y 48, each is 28 high, and 14 reaches the middle: row 1 gives 90. This
    // holds only while the list is not scrolled.
    LONG RowY(LONG row) { return 48 + 28 * row + 14; }
    void TapMenuRow(int row) {
        // Rows are 4 apart and the first starts 4 below the menu's top. MenuTop is read at the
        // moment of the tap, so a row is also hit before the slide has finished.
        Tap(g.ScreenWidth / 2, g.MenuTop + 4 + row * (g.MenuRowHeight + 4) + g.MenuRowHeight / 2);
    }
    // The frames of a menu's slide until it is fully open.
    void SlideMenuOpen() {
        // Each call draws one step of the slide. The limit of 20 makes a stuck menu fail the check
        // below instead of looping for ever.
        for (int frame = 0; frame < 20 && g.MenuTop != g.MenuOpenTop; frame++)
            DrawBarsAndMenu();
        ASSERT_EQ(g.MenuTop, g.MenuOpenTop);
    }
    void TapChoice(LONG left) { Tap(left + g.ButtonWidth / 2, g.layout.ChoiceButtonTop + 5); }
    std::u16string Value(LPCWSTR name) {
        // Zeroed, so a value that was never written reads as an empty string.
        WCHAR text[MAX_PATH] = {};
        RegistryGetString(HKEY_CURRENT_USER, SETTINGS_KEY, name, text, MAX_PATH);
        return text;
    }
    // A file request listing the files below folder.
    void Files(LPCWSTR folder, BYTE theme, BYTE program, BYTE exception) {
        // The window of the case before, with its close timer, goes first.
        if (g.BrowserWindow && IsWindow(g.BrowserWindow)) {
            KillTimer(g.BrowserWindow, BrowserTimerClose);
            DestroyWindow(g.BrowserWindow);
        }
        Open();
        LayoutThumbnailGrid();
        // With all three flags 0 the list is the one for sounds, and a tapped row opens the sound
        // menu.
        g.IsThemeList = theme;
        g.IsProgramList = program;
        g.IsExceptionList = exception;
        StringCchCopyW(g.BrowsedFolder, MAX_PATH, folder);
        StringCchCopyW(g.SavedFolder, MAX_PATH, u"\\");
        LoadFileList();
        g.ViewMode = ViewFiles;
        g.FileListMode = 1;
        // Messages from the case before are dropped, so the counts checked later belong to this
        // list alone.
        BrowserSeen().clear();
    }
};

TEST_F(ListInputTest, AFileRowActsOnlyOnAFirmStillPress) {
    // 80 and 81 ms exactly: the phone's clock stands still between the press and release.
    ASSERT_EQ(TestPhoneCtl(phone.phone, {"clock", "freeze"}), 0);
    File("\\S\\a.wav");
    File("\\S\\b.wav");
    struct Case {
        DWORD held;
        LONG moved;
        bool opens;
    } cases[] = {{80, 0, false}, {81, 0, true}, {120, 10, false}, {120, 9, true}};
    // A row acts when it is held for more than 80 ms and the pen moved less than 10 pixels. Each
    // limit is tried on both sides, with a new list each time so that a menu opened earlier cannot
    // count.
    for (const Case& c : cases) {
        Files(u"\\S", 0, 0, 0);
        Tap(50, RowY(1), c.held, 0, c.moved);
        EXPECT_EQ(g.MenuState == MenuSound, c.opens) << c.held << " " << c.moved;
        if (c.opens) {
            EXPECT_EQ(Str(g.lists.SelectedPath), u"\\S\\b.wav");
        }
    }
    // Two pixels into a row choose that row, not the one above.
    Files(u"\\S", 0, 0, 0);
    // Row 1 starts at 48 + 28 = 76, so this press at 78 is just inside it and shows any offset
    // error that a press in the middle would hide.
    Tap(50, 48 + 28 + 2);
    EXPECT_EQ(Str(g.lists.SelectedPath), u"\\S\\b.wav");
}

TEST_F(ListInputTest, SoundsPlayStopAndBecomeTheLockSound) {
    File("\\S\\a.wav");
    Files(u"\\S", 0, 0, 0);
    Tap(50, RowY(0));
    ASSERT_EQ(g.MenuState, MenuSound);
    ASSERT_EQ(g.MenuOpen, 1);
    // The menu's first row does not write anything yet: it closes the menu and brings up the
    // choice bar, where left is the lock sound, middle the unlock sound and right Cancel.
    TapMenuRow(0);
    EXPECT_EQ(g.MenuState, MenuSoundTarget);
    EXPECT_EQ(g.MenuOpen, 0);
    TapChoice(g.layout.ChoiceLeftX);
    EXPECT_EQ(Value(u"LockSound"), u"\\S\\a.wav");
    EXPECT_EQ(g.MenuState, MenuNone);
    EXPECT_EQ(g.CloseRequested, 1);
    // Unlock, then Cancel writes nothing.
    Files(u"\\S", 0, 0, 0);
    Tap(50, RowY(0));
    TapMenuRow(0);
    TapChoice(g.layout.ChoiceMiddleX);
    EXPECT_EQ(Value(u"UnlockSound"), u"\\S\\a.wav");
    Files(u"\\S", 0, 0, 0);
    // The first part left a path in this value, so a known text replaces it; otherwise a wrong
    // write of the same path would go unnoticed.
    RegistrySetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"LockSound", u"kept");
    Tap(50, RowY(0));
    TapMenuRow(0);
    TapChoice(g.layout.ChoiceRightX);
    EXPECT_EQ(g.MenuState, MenuNone);
    EXPECT_EQ(Value(u"LockSound"), u"kept");
    // Cancel returns to the list, while the two choices above also ask for the browser to close.
    EXPECT_EQ(g.CloseRequested, 0);
}

TEST_F(ListInputTest, ThemeAndProgramChoices) {
    File("\\T\\x.veyra");
    Files(u"\\T", 1, 0, 0);
    Tap(50, RowY(0));
    ASSERT_EQ(g.MenuState, MenuTheme);
    TapChoice(g.layout.OkButtonX);
    EXPECT_EQ(Value(u"LoadTheme"), u"\\T\\x.veyra");
    PumpMessages();
    // A theme choice is announced to the settings window. The program choice further down only
    // writes its value, and no message may follow it.
    EXPECT_EQ(SeenBy(settings, WM_BrowseMode).size(), 1u);
    EXPECT_EQ(g.CloseRequested, 1);

    File("\\E\\b.exe");
    File("\\E\\a.exe");
    Files(u"\\E", 0, 1, 0);
    Tap(50, RowY(0));
    ASSERT_EQ(g.MenuState, MenuRunProgram);
    TapChoice(g.layout.OkButtonX);
    // Row 0 is a.exe although b.exe was made first, so the rows do not follow the order in which
    // the files were created.
    EXPECT_EQ(Value(u"UnlockRunEXE"), u"\\E\\a.exe");
    PumpMessages();
    EXPECT_TRUE(SeenBy(settings, WM_BrowseMode).empty());
}

TEST_F(ListInputTest, ExceptionsStayOpenAndDimTheirRows) {
    File("\\E\\a.exe");
    File("\\E\\b.exe");
    Files(u"\\E", 0, 0, 1);
    for (LONG row : {0, 1}) {
        Tap(50, RowY(row));
        ASSERT_EQ(g.MenuState, MenuExceptionProgram);
        TapChoice(g.layout.OkButtonX);
        // Only the file's name is written here, unlike the program choice, which writes the full
        // path.
        EXPECT_EQ(Value(u"TempExceptionEXE"), row == 0 ? u"a.exe" : u"b.exe");
    }
    PumpMessages();
    // Each choice sends its own message and the list stays open, so several programs can be added
    // in one visit.
    EXPECT_EQ(SeenBy(settings, WM_ExceptionChosen).size(), 2u);
    EXPECT_EQ(g.CloseRequested, 0);
    EXPECT_TRUE(IsRowAdded(0));
    EXPECT_TRUE(IsRowAdded(1));
    // An added row cannot be chosen again.
    Tap(50, RowY(0));
    EXPECT_EQ(g.MenuState, MenuNone);
    // Done closes and writes nothing.
    SIZE done = GetImageSize(g.images.DoneButtonImage);
    Tap(g.layout.DoneButtonX + done.cx / 2, g.layout.DoneButtonY + done.cy / 2);
    EXPECT_EQ(g.CloseRequested, 1);
    // The value still holds the second choice.
    EXPECT_EQ(Value(u"TempExceptionEXE"), u"b.exe");
}

TEST_F(ListInputTest, TheDoneButtonOnlyInTheExceptionList) {
    File("\\E\\a.exe");
    Files(u"\\E", 0, 1, 0);
    SIZE done = GetImageSize(g.images.DoneButtonImage);
    // The same place that closes the exception list must do nothing in the program list.
    Tap(g.layout.DoneButtonX + done.cx / 2, g.layout.DoneButtonY + done.cy / 2);
    EXPECT_EQ(g.CloseRequested, 0);
}

int g_sound_stops = 0;
// Only stops with scope 1 are counted. The count lives outside the cases, so a case that uses it
// sets it to 0 first.
HRESULT CountSoundStop(int scope, void*) {
    if (scope == 1) g_sound_stops++;
    return S_OK;
}

TEST_F(ListInputTest, TheMenusCancelRowAndTheCloseButtonChooseNothing) {
    File("\\S\\a.wav");
    RegistrySetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"LockSound", u"kept");
    RegistrySetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"UnlockSound", u"kept");
    Files(u"\\S", 0, 0, 0);
    g.SndStopProc = CountSoundStop;
    g_sound_stops = 0;
    // The sound menu's Cancel row, 6 << s below its last row: the preview stops, the row is
    // let go and the menu slides back to rest.
    Tap(50, RowY(0));
    ASSERT_EQ(g.MenuState, MenuSound);
    ASSERT_EQ(g.MenuOpen, 1);
    SlideMenuOpen();
    // The y passes the menu's edge of 4, then MenuRowCount rows of their height plus 4, then the
    // gap of 6; the last 2 put the press inside the Cancel row. The menu must have finished its
    // slide, or the point would be off the screen's visible part of the menu.
    Tap(g.ScreenWidth / 2, g.MenuTop + 4 + g.MenuRowCount * (g.MenuRowHeight + 4) + 6 + 2);
    EXPECT_EQ(g.MenuOpen, 0);
    EXPECT_EQ(g_sound_stops, 1);
    EXPECT_EQ(g.lists.SelectedRow, -1);
    EXPECT_EQ(g.press.FileRow, 0);
    // MenuOpen drops to 0 at once, but MenuState only becomes MenuNone after the slide down, which
    // moves on with each drawn frame.
    for (int frame = 0; frame < 20 && g.MenuState != MenuNone; frame++)
        DrawBarsAndMenu();
    EXPECT_EQ(g.MenuState, MenuNone);
    // The close button hides the browser with nothing chosen.
    Tap(g.layout.CloseButtonX + 2, g.layout.BottomBarTop + 5);
    EXPECT_EQ(g.CloseRequested, 1);
    EXPECT_EQ(Value(u"LockSound"), u"kept");
    EXPECT_EQ(Value(u"UnlockSound"), u"kept");
    PumpMessages();
    EXPECT_TRUE(SeenBy(settings, WM_BrowseMode).empty());

    // The grid's menu: its Cancel row closes it and stops no sound.
    KillTimer(g.BrowserWindow, BrowserTimerClose);
    DestroyWindow(g.BrowserWindow);
    OpenGrid({"a.png"});
    g.SndStopProc = CountSoundStop;
    Tap(g.ScreenWidth / 2, g.layout.BottomBarTop + 5);
    ASSERT_EQ(g.MenuState, MenuFolder);
    ASSERT_EQ(g.MenuRowCount, 4);
    SlideMenuOpen();
    Tap(g.ScreenWidth / 2, g.MenuTop + 4 + 4 * (g.MenuRowHeight + 4) + 6 + 2);
    EXPECT_EQ(g.MenuOpen, 0);
    // Still 1, from the sound menu in the first half.
    EXPECT_EQ(g_sound_stops, 1);
}

TEST_F(ListInputTest, TheCornerMinimisesAndWritesNothing) {
    File("\\S\\a.wav");
    Files(u"\\S", 0, 0, 0);
    // Shown first, as a window that was hidden all along would pass the visibility check without
    // any tap.
    ShowWindow(g.BrowserWindow, SW_SHOW);
    Tap(g.ScreenWidth - 10, 10);
    EXPECT_FALSE(IsWindowVisible(g.BrowserWindow));
    EXPECT_EQ(g.CloseRequested, 0);
    EXPECT_EQ(g.MenuState, MenuNone);
}

TEST_F(ListInputTest, GridMenuSortsAndFolderWallpaper) {
    OpenGrid({"a.png"});
    // Row 2 sorts by time and row 1 by the other order. Choosing a new order starts ascending, and
    // choosing the same one again turns it round: row 2 twice gives ascending, then descending.
    struct Case {
        LONG row;
        BYTE by_time, ascending;
    } cases[] = {{2, 1, 1}, {2, 1, 0}, {1, 0, 1}, {1, 0, 0}};
    for (const Case& c : cases) {
        g.MenuState = MenuFolder;
        g.MenuOpen = 1;
        BuildMenuRows();
        HandleMenuChoice(c.row);
        EXPECT_EQ(g.SortByTime, c.by_time);
        EXPECT_EQ(g.SortAscending, c.ascending);
        EXPECT_EQ(g.MenuOpen, 0);
    }
    // Without pictures the sort stays and the menu still closes.
    g.PictureCount = 0;
    g.MenuOpen = 1;
    // Row 2 would set SortByTime to 1 if there were pictures; the 0 below shows that the choice
    // was passed over.
    HandleMenuChoice(2);
    EXPECT_EQ(g.SortByTime, 0);
    EXPECT_EQ(g.MenuOpen, 0);
    // The folder as the portrait wallpaper.
    g.MenuState = MenuFolder;
    HandleMenuChoice(0);
    EXPECT_EQ(g.MenuState, MenuFolderOrientation);
    TapChoice(g.layout.ChoiceLeftX);
    // A folder is written with a backslash at its end.
    EXPECT_EQ(Value(u"Wallpaper"), u"\\P\\");
    EXPECT_EQ(g.CloseRequested, 1);
}

TEST_F(ListInputTest, AThumbnailTapFindsItsIndex) {
    OpenGrid({"p0.png", "p1.png", "p2.png", "p3.png", "p4.png", "p5.png"});
    // Row 1, column 1 on the screen: index 5.
    BrowserPenDown(60 + 30, 50 + 60 + 30);
    // Each cell is 60 wide and high below a band of 50, and four fit in a row, so row 1, column 1
    // is 1 × 4 + 1 = 5.
    EXPECT_EQ(g.lists.PressedThumbnail, 5);
    EXPECT_EQ(g.press.Thumbnail, 1);
    g.PressTick = GetTickCount() - 120;
    BrowserPenUp(60 + 30, 50 + 60 + 30);
    EXPECT_EQ(g.ViewMode, ViewPicture);
    EXPECT_EQ(g.viewer.Index, 5);
    // Past the last picture nothing is marked.
    g.ViewMode = ViewGrid;
    // Column 3 of row 1 would be index 7, but the six pictures end at index 5.
    BrowserPenDown(180 + 30, 50 + 60 + 30);
    EXPECT_EQ(g.press.Thumbnail, 0);
    BrowserPenUp(180 + 30, 50 + 60 + 30);
}

TEST_F(ListInputTest, ThePressedItemFollowsThePenUntilItStrays) {
    // Twelve entries make both lists longer than the screen, since the moves below need something
    // to scroll.
    for (int i = 0; i < 12; i++) {
        File("\\F\\d" + std::to_string(10 + i) + "\\x.txt");
        File("\\S\\s" + std::to_string(10 + i) + ".wav");
    }
    // The pointer to member names the mark that belongs to each view, so one loop can run the same
    // press, move and release on all three.
    struct Case {
        const char* what;
        BYTE view;
        LONG press_y;
        const BYTE PressMarks::*mark;
    } cases[] = {
        {"thumbnail", ViewGrid, 50 + 30, &PressMarks::Thumbnail},
        {"folder row", ViewFolders, 0, &PressMarks::FolderRow},
        {"file row", ViewFiles, 48 + 28 + 14, &PressMarks::FileRow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.view == ViewFiles) {
            Files(u"\\S", 0, 0, 0);
        } else {
            if (g.BrowserWindow && IsWindow(g.BrowserWindow)) DestroyWindow(g.BrowserWindow);
            Open();
            LayoutThumbnailGrid();
            StringCchCopyW(g.BrowsedFolder, MAX_PATH, u"\\None");
            StringCchCopyW(g.ParentFolder, MAX_PATH, u"\\F");
            if (c.view == ViewGrid) {
                LoadTN(0);
                // The folder \None gives no pictures, so forty blank entries are put in by hand.
                // LoadTN(1) then runs with them in place, and the check on ScrollLimit below
                // confirms that the grid can scroll.
                g.PictureCount = 40;
                g.lists.PictureList.assign(40, BrowseItem{});
                LoadTN(1);
            } else {
                ScanSubFolders();
            }
            g.ViewMode = c.view;
        }
        ASSERT_NE(g.ScrollLimit, 0); // the list scrolls under the pen
        // A press_y of 0 means that the place depends on heights known only once the window is
        // open. The sum points at the middle of the second folder row.
        LONG y = c.press_y ? c.press_y : g.StatusBarHeight + g.HeaderBandHeight + 28 + 14;
        BrowserPenDown(60, y);
        ASSERT_EQ(g.press.*c.mark, 1);
        LONG top = g.press.PressedRect.top;
        // A move of 5 pulls the list along: the highlight stays on the item.
        BrowserPenMove(60, y + 5);
        EXPECT_EQ(g.ScrollOffset, 5);
        EXPECT_EQ(g.press.*c.mark, 1);
        EXPECT_EQ(g.press.PressedRect.top, top + 5);
        // Strayed 10 from the press: nothing is marked, so the release chooses nothing.
        BrowserPenMove(60, y + 10);
        EXPECT_EQ(g.press.*c.mark, 0);
        BrowserPenUp(60, y + 10);
    }
}

TEST_F(ListInputTest, ALongTapInTheViewerTogglesTheBars) {
    Open();
    // Held exactly: no millisecond may pass between the press's tick and the release.
    ASSERT_EQ(TestPhoneCtl(phone.phone, {"clock", "freeze"}), 0);
    g.ViewMode = ViewPicture;
    // The bars toggle only when the hold is longer than 200 ms: 200 leaves them shown, 201 hides
    // them.
    struct Case {
        DWORD held;
        BYTE shown_after;
    } cases[] = {{200, 1}, {201, 0}};
    for (const Case& c : cases) {
        g.BarsShown = 1;
        Tap(120, 160, c.held);
        EXPECT_EQ(g.BarsShown, c.shown_after) << c.held;
    }
}

TEST_F(ListInputTest, BackInTheRootFolderListKeepsTheRoot) {
    Open();
    g.ViewMode = ViewFolders;
    StringCchCopyW(g.ParentFolder, MAX_PATH, u"\\");
    ScanSubFolders();
    // The root has no parent, so Back must neither shorten the path nor leave the list.
    Tap(g.layout.BackButtonX + 2, g.layout.BottomBarTop + 5);
    EXPECT_EQ(Str(g.ParentFolder), u"\\");
    EXPECT_EQ(g.ViewMode, ViewFolders);
}

TEST_F(ListInputTest, HeaderAndFolderRowsBrowseOrOpenTheFolder) {
    File("\\r.png");
    File("\\A\\a.png");
    File("\\A\\B\\b.png");
    File("\\C\\c.png");
    // Folder A has the sub-folder B and folder C has none, so the arrow leads to a list for A but
    // straight to the grid for C. A tap on the row itself goes to the grid even for A.
    struct Case {
        const char* what;
        const char16_t* row; // nullptr: the header row
        bool arrow;
        DWORD held;
        BYTE view;
        const char16_t* folder; // BrowsedFolder in the grid, ParentFolder in the list
    } cases[] = {
        {"the header row browses the folder shown", nullptr, false, 120, ViewGrid, u"\\"},
        {"a row browses its folder", u"\\A", false, 120, ViewGrid, u"\\A"},
        {"the arrow opens a folder with sub-folders", u"\\A", true, 120, ViewFolders, u"\\A"},
        {"the arrow of a folder without any browses it", u"\\C", true, 120, ViewGrid, u"\\C"},
        // Short of the 80 ms a row needs by a margin: the phone's clock runs on here.
        {"a press of 60 ms does nothing", u"\\A", false, 60, ViewFolders, u"\\"},
    };
    for (const Case& c : cases) {
        if (g.BrowserWindow && IsWindow(g.BrowserWindow)) DestroyWindow(g.BrowserWindow);
        Open();
        LayoutThumbnailGrid();
        g.ViewMode = ViewFolders;
        StringCchCopyW(g.ParentFolder, MAX_PATH, u"\\");
        ScanSubFolders();
        LONG y = g.StatusBarHeight + 5;
        if (c.row) {
            // The row is looked up by name, because the root may hold other folders besides the
            // ones made here.
            LONG row = 0;
            while (row < g.SubFolderCount && g.lists.SubFolderList[row] != c.row)
                row++;
            ASSERT_LT(row, g.SubFolderCount) << c.what;
            y = g.StatusBarHeight + g.HeaderBandHeight + g.ScrollOffset + row * 28 + 14;
        }
        // The arrow is hit 10 pixels from the right edge, while x 60 lies on the row itself.
        Tap(c.arrow ? g.ScreenWidth - 10 : 60, y, c.held);
        EXPECT_EQ(g.ViewMode, c.view) << c.what;
        EXPECT_EQ(Str(c.view == ViewGrid ? g.BrowsedFolder : g.ParentFolder), c.folder) << c.what;
    }
}

TEST_F(ListInputTest, PortraitForALandscapeRequestWritesWallpaper) {
    Open();
    LayoutThumbnailGrid();
    Send(WM_BrowseMode, RequestWallpaperL);
    File("\\P\\a.png");
    StringCchCopyW(g.BrowsedFolder, MAX_PATH, u"\\P");
    LoadTN(0);
    g.ViewMode = ViewGrid;
    g.MenuState = MenuFolder;
    HandleMenuChoice(0);
    ASSERT_EQ(g.MenuState, MenuFolderOrientation);
    // The orientation chosen on the bar decides which value is written, not the request that
    // opened the browser. The landscape value therefore stays empty.
    TapChoice(g.layout.ChoiceLeftX);
    EXPECT_EQ(Value(u"Wallpaper"), u"\\P\\");
    EXPECT_EQ(Value(u"WallpaperL"), u"");
}

TEST_F(ListInputTest, EachMessageFollowsTheWriteItAnnounces) {
    // The settings window watches the values as the settings program does.
    const UINT kWatch = PROTOCOL_BASE + 0x300;
    HREGNOTIFY watches[2] = {};
    ASSERT_EQ(RegistryNotifyWindow(HKEY_CURRENT_USER, SETTINGS_KEY, u"LoadTheme", settings, kWatch,
                                   0, nullptr, &watches[0]),
              S_OK);
    ASSERT_EQ(RegistryNotifyWindow(HKEY_CURRENT_USER, SETTINGS_KEY, u"TempExceptionEXE", settings,
                                   kWatch, 0, nullptr, &watches[1]),
              S_OK);
    // Waits until the message has arrived, then finds where the watch and the message first appear
    // among those seen. The watch must come earlier, so that the settings window finds the new
    // value already written when the message reaches it.
    auto watch_then = [&](UINT msg) {
        int watch_at = -1, msg_at = -1, i = 0;
        EXPECT_TRUE(WaitFor([&] {
            PumpMessages();
            return !SeenBy(settings, msg).empty();
        }));
        for (const WindowMessageSeen& seen : BrowserSeen()) {
            if (seen.hwnd == settings && seen.msg == kWatch && watch_at < 0) watch_at = i;
            if (seen.hwnd == settings && seen.msg == msg && msg_at < 0) msg_at = i;
            i++;
        }
        // Needed beside the comparison below: a watch that never fired stays at -1, which is less
        // than any index and would pass.
        EXPECT_GE(watch_at, 0);
        EXPECT_LT(watch_at, msg_at);
    };
    File("\\T\\x.veyra");
    Files(u"\\T", 1, 0, 0);
    Tap(50, RowY(0));
    TapChoice(g.layout.OkButtonX);
    watch_then(WM_BrowseMode);

    File("\\E\\a.exe");
    // Files also clears the messages seen, so the second check cannot find the theme's watch.
    Files(u"\\E", 0, 0, 1);
    Tap(50, RowY(0));
    TapChoice(g.layout.OkButtonX);
    watch_then(WM_ExceptionChosen);
    for (HREGNOTIFY h : watches)
        RegistryCloseNotification(h);
}

} // namespace
