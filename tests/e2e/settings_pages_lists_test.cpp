// The Language and Exceptions pages used through the interface on the real programs: a
// language of the pack chosen and the suite restarted in it; a program added to the
// exceptions through the browser's stand-in and deleted again.
#include "image_read.h"
#include "settings_pages_phone.h"

using namespace pages;
namespace fs = std::filesystem;

namespace {

// The lists' rows: 30 design units each from 40 below the status bar.
constexpr int LIST_TOP = 32 + 80, LIST_ROW = 60;
constexpr int GERMAN = 14; // its place in the table of languages

int ListRowY(int row, int scroll = 0) {
    return LIST_TOP + row * LIST_ROW + LIST_ROW / 2 + scroll;
}

int Shell(const std::string& cmd) {
    return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0 ? 0 : 1;
}

// The list row's delete mark where the list draws it.
bool DeleteMarkShown(PagesPhone& pp, const Shot& shot, const theme::DecodedImage& mark, int row) {
    const int y = LIST_TOP + row * LIST_ROW + (LIST_ROW - mark.height) / 2;
    return pp.Shows(shot, "delete.png", 20, y) == "";
}

std::string ExceptionValue(TestPhone& p, const std::string& name) {
    return RegGet(p, name, std::string(SETTINGS_KEY_PATH) + "\\Exceptions");
}

} // namespace

TEST(SettingsListPages, ALanguageChosenInTheListRestartsTheSuiteInIt) {
    PagesPhone pp;
    ASSERT_TRUE(pp.ok);
    TestPhone& p = pp.p;
    const fs::path dir = InstallDir(p);
    const fs::path script = dir.parent_path() / "pack.py";
    std::ofstream(script) << R"PY(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('lang.German.ini', ('\ufeffm_General=Allgemein\r\n').encode('utf-16-le'))
)PY";
    ASSERT_EQ(Shell("/usr/bin/python3 '" + script.string() + "' '" +
                    (dir / "VeyraLanguagePack.zip").string() + "'"),
              0);
    const std::string german = std::string("\xff\xfe", 2) + [] {
        std::string s;
        for (char c : std::string("m_General=Allgemein\r\n"))
            s += std::string{c, '\0'};
        return s;
    }();

    ASSERT_TRUE(pp.Start());
    Shot english;
    ASSERT_TRUE(pp.Still(english));
    // The Language row lies below the bottom bar until the menu is dragged up.
    ASSERT_TRUE(pp.MenuToEnd());
    ASSERT_TRUE(pp.Open(CATEGORY_LANGUAGE, true));
    ASSERT_TRUE(LogHasPrefix(p, "Pressed "));
    constexpr int LIST_SCROLL = 420;
    ASSERT_TRUE(pp.DragUp(W / 2, 680, LIST_SCROLL));
    ASSERT_TRUE(pp.Settle());
    ASSERT_TRUE(pp.Hold(W / 2, ListRowY(GERMAN, -LIST_SCROLL), 200));
    ASSERT_TRUE(pp.Settle());
    ASSERT_TRUE(pp.Hold(pp.places.yes));
    ASSERT_TRUE(pp.AdvanceUntilEnded());
    EXPECT_EQ(FileBytes(dir / "lang.ini"), german);
    EXPECT_FALSE(Posts(p, SETTINGS_MODULE, "Corvel2", WM_CLOSE).empty());
    EXPECT_TRUE(pp.StepUntil([&] { return Running(p, "Corvel2.exe"); }));

    ASSERT_TRUE(pp.Start());
    Shot shot;
    ASSERT_TRUE(pp.Still(shot));
    bool differs = false;
    const int first_row = pp.places.menu.at(CATEGORY_GENERAL).y;
    for (int y = first_row - ROW / 2; y < first_row + ROW / 2 && !differs; y++)
        for (int x = 0; x < W && !differs; x++)
            differs = shot.at(x, y) != english.at(x, y);
    EXPECT_TRUE(differs) << "the first menu label in German";
}

TEST(SettingsListPages, AnExceptionAddedThroughTheBrowserIsDeletedFromTheList) {
    PagesPhone pp;
    ASSERT_TRUE(pp.ok);
    TestPhone& p = pp.p;
    theme::DecodedImage mark, add;
    std::string error;
    ASSERT_TRUE(theme::read_png(pp.Gfx("delete.png"), mark, error)) << error;
    ASSERT_TRUE(theme::read_png(pp.Gfx("addbutton.png"), add, error)) << error;
    ASSERT_TRUE(pp.Start());
    ASSERT_TRUE(pp.MenuToEnd());
    ASSERT_TRUE(pp.Open(CATEGORY_ADVANCED, true));
    ASSERT_TRUE(pp.Hold(pp.RowOfKind(KIND_EXCEPTIONS)));
    ASSERT_TRUE(pp.Settle());
    Shot shot;
    ASSERT_TRUE(pp.Still(shot));
    for (int row = 0; row < 6; row++)
        EXPECT_TRUE(DeleteMarkShown(pp, shot, mark, row)) << "row " << row;
    EXPECT_FALSE(DeleteMarkShown(pp, shot, mark, 6));

    // The add button asks the browser for a program.
    ASSERT_TRUE(pp.Hold(add.width / 2, 32 + 40));
    ASSERT_TRUE(WaitFor([&] {
        auto record = BrowserStandInRecord(p);
        return !record.empty() && FlagsOf(p, "VeyraC").foreground;
    }));
    EXPECT_EQ(BrowserStandInRecord(p)[0], "COMMAND \\Program Files\\*.exec");
    ASSERT_TRUE(pp.Ctl({"reg", "set", SETTINGS_KEY_PATH, "TempExceptionEXE", "sz", "tmail.exe"}));
    HWND browser = FindWindowW(u"VeyraC", u"VeyraC");
    ASSERT_NE(browser, 0u);
    PostMessageW(browser, STANDIN_CHOICE, 2, 1);
    ASSERT_TRUE(WaitFor([&] { return FlagsOf(p, "VeyraSettings").foreground; }));
    ASSERT_TRUE(pp.StepUntil([&] { return pp.Still(shot) && DeleteMarkShown(pp, shot, mark, 6); }));
    EXPECT_NE(ExceptionValue(p, "ExceptionEXE06").find("tmail.exe"), std::string::npos);

    // Held, the seventh row asks; Yes deletes it.
    ASSERT_TRUE(pp.Hold(W / 2, ListRowY(6), 200));
    ASSERT_TRUE(pp.Settle());
    ASSERT_TRUE(pp.Yes());
    EXPECT_EQ(ExceptionValue(p, "ExceptionEXE06").find("tmail.exe"), std::string::npos)
        << ExceptionValue(p, "ExceptionEXE06");
    ASSERT_TRUE(pp.Still(shot));
    EXPECT_FALSE(DeleteMarkShown(pp, shot, mark, 6));
}
