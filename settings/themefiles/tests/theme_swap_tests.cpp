// The recovery of an interrupted theme swap, on each state a kill can leave.
#include "folder_tree.h"
#include "theme_swap.h"

#include "file/files.h"
#include "registry/registry.h"
#include "settings_schema.h"
#include "test_phone.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The install folder as the tested code names it; SwapPhone::Dir gives the same folder as a path
// of the host.
constexpr const WCHAR kInstall[] = u"\\Program Files\\Veyra";

// Googletest builds a new fixture for each test, so every case starts from its own test phone and
// an empty install folder.
struct SwapPhone : ::testing::Test {
    ScopedTestPhone phone;
    void SetUp() override {
        ASSERT_TRUE(phone.ok);
        fs::create_directories(Dir());
    }
    std::string Dir() const { return phone.phone.folder + "/fs/Program Files/Veyra/"; }
    void Put(const std::string& rel, const std::string& bytes) {
        fs::path p = Dir() + rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    std::string Get(const std::string& rel) {
        std::ifstream f(Dir() + rel, std::ios::binary);
        if (!f) return "<none>";
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    bool Has(const std::string& rel) { return fs::exists(Dir() + rel); }
};

std::string Utf16Le(const std::u16string& s) {
    std::string out = "\xFF\xFE";
    for (char16_t c : s) {
        out += char(c & 0xFF);
        out += char(c >> 8);
    }
    return out;
}

// 999 is outside the range of a byte, so it marks a key or value that cannot be read.
DWORD ReadByte(LPCWSTR name) {
    HKEY key = 0;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 999;
    BYTE v = 0;
    DWORD size = 1, type = 0;
    LONG e = RegQueryValueExW(key, name, nullptr, &type, &v, &size);
    RegCloseKey(key);
    return e == ERROR_SUCCESS ? v : 999;
}

} // namespace

TEST_F(SwapPhone, OnlyANewFolderLeavesTheOldTheme) {
    Put("gfx/a.png", "old");
    Put("~gfx.new/a.png", "new");
    // Not a valid registry text: without ~gfx.old the file is deleted unread.
    Put("theme.reg", "x");
    RecoverThemeSwap(kInstall);
    EXPECT_EQ(Get("gfx/a.png"), "old");
    EXPECT_FALSE(Has("~gfx.new"));
    EXPECT_FALSE(Has("theme.reg"));
}

// The state between the two renames: gfx has been moved away and the new folder has not yet taken
// its place.
TEST_F(SwapPhone, AnOldFolderWithoutGfxComesBack) {
    Put("~gfx.old/a.png", "old");
    // A file in a subfolder shows that the whole tree comes back.
    Put("~gfx.old/clock/0.png", "0");
    Put("~gfx.new/a.png", "new");
    Put("theme.reg", Utf16Le(u"\"TextSize\"=hex:04\r\n"));
    RecoverThemeSwap(kInstall);
    EXPECT_EQ(Get("gfx/a.png"), "old");
    EXPECT_EQ(Get("gfx/clock/0.png"), "0");
    EXPECT_FALSE(Has("~gfx.old"));
    EXPECT_FALSE(Has("~gfx.new"));
    EXPECT_FALSE(Has("theme.reg"));
    EXPECT_EQ(ReadByte(u"TextSize"), 999u); // the old theme's values: nothing imported
}

// Both folders present means that the new gfx is in place and only its settings and the cleanup
// are still due.
TEST_F(SwapPhone, GfxWithAnOldFolderFinishesTheNewTheme) {
    Put("gfx/a.png", "new");
    Put("~gfx.old/a.png", "old");
    Put("theme.reg", Utf16Le(u"\"TextSize\"=hex:04\r\n\"CurtainAlpha\"=hex:ff\r\n"));
    RecoverThemeSwap(kInstall);
    EXPECT_EQ(Get("gfx/a.png"), "new");
    EXPECT_FALSE(Has("~gfx.old"));
    EXPECT_FALSE(Has("theme.reg"));
    EXPECT_EQ(ReadByte(u"TextSize"), 4u);
    // ff is 255, clamped to the maximum of 32 on the way into the registry.
    EXPECT_EQ(ReadByte(u"CurtainAlpha"), 32u);
}

TEST_F(SwapPhone, ASavesLeftoversPutTheEarlierPackageBack) {
    Put("~theme.veyra.part", "part");
    Put("~theme.veyra.old", "earlier");
    RecoverThemeSwap(kInstall);
    EXPECT_EQ(Get("theme.veyra"), "earlier");
    EXPECT_FALSE(Has("~theme.veyra.part"));
    EXPECT_FALSE(Has("~theme.veyra.old"));
    // With theme.veyra in place the old copy is only a leftover.
    Put("~theme.veyra.old", "older");
    // The second run meets both files, so "earlier" must survive and "older" must go.
    RecoverThemeSwap(kInstall);
    EXPECT_EQ(Get("theme.veyra"), "earlier");
    EXPECT_FALSE(Has("~theme.veyra.old"));
}

TEST_F(SwapPhone, ALiveHolderKeepsEverythingAsItIs) {
    Put("gfx/a.png", "old");
    Put("~gfx.new/a.png", "new");
    // 0 while the holder is starting, 1 once it has the mutex, -1 if it failed to get it, 2 when
    // it may let go.
    std::atomic<int> step{0};
    // The holder needs a thread of its own: a thread that already owns a Windows mutex can take it
    // again, so recovery on the same thread would not be kept out.
    std::thread holder([&] {
        HANDLE m = TakeThemeSwap(1000);
        step = m ? 1 : -1;
        while (step != 2)
            std::this_thread::yield();
        ReleaseThemeSwap(m);
    });
    while (step == 0)
        std::this_thread::yield();
    ASSERT_EQ(step, 1);
    // Returns at once instead of waiting, because gfx exists.
    RecoverThemeSwap(kInstall);
    EXPECT_TRUE(Has("~gfx.new/a.png"));
    step = 2;
    holder.join();
    // The same state with the mutex free again: now the leftover goes.
    RecoverThemeSwap(kInstall);
    EXPECT_FALSE(Has("~gfx.new"));
}
