// Browse requests: the browse state a path gives, and the path each request stands for.
#include "browser_fixture.h"

#include <filesystem>
#include <fstream>

namespace {

// Checks the link between paths and browse state from two ends. Reset and TakeCommandLine hand
// over a path that ResetFolderParam splits into the fields of the shared g; WM_BrowseMode works
// the other way and builds the path in g.PathScratch from a request number and the registry. SetUp
// must run first, because the outcomes depend on which files exist on the phone and on one folder
// being hidden.
class RequestTest : public BrowserTest {
  protected:
    void SetUp() override {
        BrowserTest::SetUp();
        Open(480, 800, false);
        std::string fs = phone.phone.folder + "/fs";
        std::filesystem::create_directories(fs + "/Pics");
        std::ofstream(fs + "/Pics/a.jpg") << "x";
        // This folder holds a real picture, so the fall back to the root in the test comes from
        // the hidden attribute and not from a missing file.
        std::filesystem::create_directories(fs + "/Hidden");
        std::ofstream(fs + "/Hidden/b.jpg") << "x";
        DWORD attributes = GetFileAttributesW(u"\\Hidden");
        ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
        SetFileAttributesW(u"\\Hidden", attributes | FILE_ATTRIBUTE_HIDDEN);
    }
    void Reset(const std::u16string& path) {
        StringCchCopyW(g.PathScratch, MAX_PATH, path.c_str());
        ResetFolderParam();
    }
};

TEST_F(RequestTest, PathsBecomeTheBrowseState) {
    struct Case {
        std::u16string path;
        BYTE view;
        std::u16string selected, browsed, parent;
        BYTE theme, program, exception;
    };
    const std::u16string install = u"\\Program Files\\Veyra";
    // One stray character after the extension, a space or a Z, still opens \Pics, while a picture
    // that does not exist gives the root. The pattern *.exec is stored as *.exe and sets the
    // exception flag instead of the program flag.
    const Case cases[] = {
        {u"\\Pics\\a.jpg", ViewGrid, u"", u"\\Pics", u"\\", 0, 0, 0},
        {u"\\Pics\\", ViewGrid, u"", u"\\Pics", u"\\", 0, 0, 0},
        {install + u"\\*.wav", ViewFiles, install + u"\\*.wav", install, u"\\Program Files", 0, 0,
         0},
        {install + u"\\*.veyra", ViewFiles, install + u"\\*.veyra", install, u"\\Program Files", 1,
         0, 0},
        {u"\\Program Files\\*.exe", ViewFiles, u"\\Program Files\\*.exe", u"\\Program Files", u"\\",
         0, 1, 0},
        {u"\\Program Files\\*.exec", ViewFiles, u"\\Program Files\\*.exe", u"\\Program Files",
         u"\\", 0, 0, 1},
        {u"\\Hidden\\b.jpg", ViewGrid, u"", u"\\", u"\\", 0, 0, 0},
        {u"\\Pics\\missing.jpg", ViewGrid, u"", u"\\", u"\\", 0, 0, 0},
        {u"\\Pics\\a.jpg ", ViewGrid, u"", u"\\Pics", u"\\", 0, 0, 0},
        {u"\\Pics\\a.jpgZ", ViewGrid, u"", u"\\Pics", u"\\", 0, 0, 0},
        {u"", ViewGrid, u"", u"\\", u"\\", 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The state is not cleared between cases, so a flag must also go back to 0: the *.veyra
        // case sets IsThemeList and the *.exe case after it expects 0.
        Reset(c.path);
        std::string name(c.path.begin(), c.path.end());
        EXPECT_EQ(g.ViewMode, c.view) << name;
        EXPECT_EQ(Str(g.SelectedFile), c.selected) << name;
        EXPECT_EQ(Str(g.BrowsedFolder), c.browsed) << name;
        EXPECT_EQ(Str(g.ParentFolder), c.parent) << name;
        EXPECT_EQ(Str(g.SavedFolder), c.parent) << name;
        EXPECT_EQ(g.IsThemeList, c.theme) << name;
        EXPECT_EQ(g.IsProgramList, c.program) << name;
        EXPECT_EQ(g.IsExceptionList, c.exception) << name;
    }
}

TEST_F(RequestTest, CommandLinesTooLongOrQuoted) {
    // A 300-character line could name another folder when cut: it counts as none.
    std::u16string line = u"\\Pics\\" + std::u16string(294, u'a');
    // 6 + 294 = 300 characters are more than the 260 of MAX_PATH, so the expected state is that of
    // an empty path, the root.
    TakeCommandLine(line.c_str());
    ResetFolderParam();
    EXPECT_EQ(Str(g.BrowsedFolder), u"\\");
    EXPECT_EQ(Str(g.ParentFolder), u"\\");
    TakeCommandLine(u"\"\\Pics\\a.jpg\"");
    ResetFolderParam();
    EXPECT_EQ(Str(g.BrowsedFolder), u"\\Pics");
}

TEST_F(RequestTest, RequestsBuildTheirPathsFromStoredValuesOrDefaults) {
    const std::u16string install = u"\\Program Files\\Veyra";
    struct Case {
        WPARAM request;
        LPCWSTR value;
        std::u16string stored_path, default_path;
    };
    const Case cases[] = {
        {0, u"Wallpaper", u"\\Pics\\a.jpg", install + u"\\gfx\\wallpaper.jpg"},
        {1, u"WallpaperL", u"\\Pics\\", install + u"\\gfx\\wallpaperL.jpg"},
        {2, u"LockSound", u"\\Pics\\s.wav", install + u"\\*.wav"},
        {3, u"UnlockSound", u"\\Pics\\t.wav", install + u"\\*.wav"},
        {4, u"LoadTheme", install + u"\\*.veyra", install + u"\\*.veyra"},
        {5, u"UnlockRunEXE", u"\\Pics\\x.exe", u"\\Program Files\\*.exe"},
        {6, u"TempExceptionEXE", u"\\Program Files\\*.exe", u"\\Program Files\\*.exe"},
        {7, nullptr, u"", u""},
    };
    // The first round leaves the values empty, which must count as not stored and give the
    // defaults. The second writes \Pics\stored and then, for requests 0 to 3 and 5, the case's own
    // path; for 4 and 6 the filler stays, so a request that used it would fail.
    for (bool stored : {false, true}) {
        for (const Case& c : cases) {
            if (c.value)
                RegistrySetString(HKEY_CURRENT_USER, SETTINGS_KEY, c.value,
                                  stored ? u"\\Pics\\stored" : u"");
            if (stored && c.request <= 3) {
                RegistrySetString(HKEY_CURRENT_USER, SETTINGS_KEY, c.value, c.stored_path.c_str());
            }
            if (stored && c.request == 5)
                RegistrySetString(HKEY_CURRENT_USER, SETTINGS_KEY, c.value, c.stored_path.c_str());
            // Timer, pending flag and column count are wiped first, so what is found after Send
            // was made by this request.
            KillTimer(g.BrowserWindow, BrowserTimerStart);
            g.StartPending = 0;
            g.GridColumns = 0;
            Send(WM_BrowseMode, c.request);
            // Requests 4 and 6 always ask for their pattern ("*.exec" lists "*.exe").
            std::u16string expect = stored ? c.stored_path : c.default_path;
            EXPECT_EQ(Str(g.PathScratch), expect) << c.request << " stored " << stored;
            EXPECT_EQ(g.StartPending, 1) << c.request;
            EXPECT_EQ(g.GridColumns, g.ScreenWidth / 60); // the grid laid out again
            // The start timer is armed: the next pump runs StartBrowsing.
            EXPECT_TRUE(WaitFor(
                [&] {
                    // The timer reaches the window through the message queue, so the wait has to
                    // pump it.
                    PumpMessages();
                    return g.StartPending == 0;
                },
                3000))
                << c.request;
            // Stops the timers that StartBrowsing set, so they do not run on into the next case.
            KillAllTimer();
        }
    }
}

} // namespace
