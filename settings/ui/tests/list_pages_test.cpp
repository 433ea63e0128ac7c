// The Language and Exceptions pages on a 480 x 800 display with the real text list.
#include "ui_fixture.h"

#include "common/scale.h"
#include "registry/registry.h"

#include <filesystem>

namespace {

// Builds the two list pages and checks their rows, their pictures and how far they scroll. Each
// builder reads its source, a language file or registry values, and refills the one shared list in
// g_settings.images, so a later build replaces the rows of an earlier one. The fixture sets the
// screen metrics by hand, as no layout is computed here.
class ListPagesTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        g_settings.ui.StatusBarHeight = (BYTE)ScaleForDpi(26);
        g_settings.ui.ScaledPixel = (BYTE)ScaleForDpi(1);
        g_settings.ui.BottomBarTop = 800 - ScaleForDpi(50);
        g_settings.ui.ButtonBarTop = 800 - ScaleForDpi(50);
    }
};

} // namespace

TEST_F(ListPagesTest, TheLanguageListHoldsTheFortyRowsWhateverLangIniHolds) {
    std::string lang = InstallFolder(phone.phone) + "/lang.ini";
    // The same forty rows are expected with the file as installed, with six stray bytes and with
    // UTF-8 text. In the last round "Deutsch" stays although the file names German.
    for (int round = 0; round < 3; round++) {
        SCOPED_TRACE(round);
        if (round == 1)
            std::ofstream(lang, std::ios::binary) << std::string("\x01\xfe\xff\x00zz", 6);
        if (round == 2) std::ofstream(lang, std::ios::binary) << "l_German=Alem\xc3\xa1n\r\n";
        ASSERT_EQ(BuildLanguageList(), 1);
        TextList& list = g_settings.images.List;
        ASSERT_EQ(list.items.size(), 40u);
        EXPECT_EQ(list.items[0].second, u"Afrikaans");
        EXPECT_EQ(list.items[14].first, u"German");
        EXPECT_EQ(list.items[14].second, u"Deutsch");
        EXPECT_GT(GetImageSize(g_settings.images.PanelImage).cx, 0);
        // 41 rows past the screen and a quarter screen (-1860 with rows of 60 at 192 dpi).
        EXPECT_EQ(g_settings.ui.ScrollMin, 800 - 41 * ScaleForDpi(30) - 200);
        EXPECT_EQ(g_settings.ui.OverscrollMargin, 200);
    }
    // The same entry written as UTF-16 does take effect, so the encoding made the difference.
    WriteUtf16File(lang, u"l_German=Alemán\r\n");
    BuildLanguageList();
    EXPECT_EQ(g_settings.images.List.items[14].second, u"Alemán");
}

TEST_F(ListPagesTest, TheExceptionsPageShowsItsTitleAndHintEvenWithoutTheKey) {
    ASSERT_EQ(BuildExceptionList(), 1);
    EXPECT_TRUE(g_settings.images.List.items.empty());
    EXPECT_GT(GetImageSize(g_settings.images.PanelImage).cx, 0);
    EXPECT_GT(GetImageSize(g_settings.images.HintImage).cx, 0);
    EXPECT_EQ(g_settings.ui.ScrollMin, 0);
    HKEY key = 0;
    RegCreateKeyExW(HKEY_CURRENT_USER, SETTINGS_EXCEPTIONS_KEY, 0, nullptr, 0, KEY_ALL_ACCESS,
                    nullptr, &key, nullptr);
    // 18 bytes are the nine characters without a terminator, so the reader must take the length
    // from the registry.
    RegSetValueExW(key, u"ExceptionEXE00", 0, REG_SZ, (const BYTE*)u"tmail.exe", 18);
    RegSetValueExW(key, u"ExceptionEXE01", 0, REG_SZ, (const BYTE*)u"", 0);
    RegSetValueExW(key, u"ExceptionEXE02", 0, REG_SZ, (const BYTE*)u"cprog.exe", 18);
    RegCloseKey(key);
    BuildExceptionList();
    TextList& list = g_settings.images.List;
    // Three values give two rows: the empty one is skipped and does not end the search, or
    // "cprog.exe" would be missing.
    ASSERT_EQ(list.items.size(), 2u);
    EXPECT_EQ(list.items[1].first, u"cprog.exe");
    // A confirmed delete of the selected row empties its slot and rebuilds the list.
    list.selected_row = 0;
    // Row 0 is "tmail.exe" in slot 00. Once it is emptied, two empty slots come before
    // "cprog.exe", which must still be found.
    DeleteException();
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_EQ(list.items[0].first, u"cprog.exe");
}
