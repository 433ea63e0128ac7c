// Start-up failures a user sees: the box veyra shows, what it tells the service, and that
// it ends with 0.
#include "lockscreen_phone.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The box's id and its line as `devicectl msgbox` lists it.
bool WaitForBox(TestPhone& p, std::string& id, std::string& line) {
    if (!WaitForMessageBox(p, &line)) return false;
    // The id is the line up to its first blank, so "7 0x12 ..." gives "7"; the tests hand it back
    // to "msgbox answer".
    id = line.substr(0, line.find_first_of(" \t"));
    return true;
}

// A text as `devicectl msgbox` lists it: backslashes doubled.
std::string Listed(const std::string& text) {
    // An expected text must pass through here before it is compared: "\gfx\arrows.png" becomes
    // "\\gfx\\arrows.png", and without the doubling a path would not be found in the listed line.
    std::string out;
    for (char ch : text) {
        out += ch;
        if (ch == '\\') out += ch;
    }
    return out;
}

bool Has(const std::string& line, const std::string& part) {
    return line.find(part) != std::string::npos;
}

struct FailureCase {
    const char* name;
    std::function<void(TestPhone&)> prepare;
    const char* service; // where the service is started from
    std::string text;
    std::string type; // the box's style as listed
    bool owned;       // by veyra's window, which the open box disables
};

TEST(LockScreenFailures, BoxThenTheServiceEndsAndVeyraExitsWithZero) {
    const std::string gfx = "/fs/Program Files/Veyra/gfx/";
    const FailureCase cases[] = {
        {"outside the program folder",
         [](TestPhone& p) {
             namespace fs = std::filesystem;
             // "Program Files2" begins like the proper folder, so a check that compared only the
             // characters of "\Program Files" would take this copy for a good installation.
             std::string from = InstallDir(p), to = p.folder + "/fs/Program Files2/Veyra";
             fs::create_directories(to);
             for (const char* exe : {"veyra.exe", "Corvel2.exe"})
                 fs::copy(from + "/" + exe, to + "/" + exe, fs::copy_options::copy_symlinks);
         },
         "\\Program Files2\\Veyra\\Corvel2.exe", "Please reinstall Veyra to device.", "0x30",
         false},
        {"two theme images missing: the first in list order",
         [gfx](TestPhone& p) {
             // Two images go, but the expected text names only arrows.png: the box follows veyra's
             // list, not the order of removal here.
             std::filesystem::remove(p.folder + gfx + "buttons.png");
             std::filesystem::remove(p.folder + gfx + "arrows.png");
         },
         "\\Program Files\\Veyra\\Corvel2.exe",
         "File (\\Program Files\\Veyra\\gfx\\arrows.png) is missed, please reinstall Veyra.",
         "0x30", true},
        {"the display cannot be opened",
         [](TestPhone& p) {
             for (const char* sw : {"gdi.createbitmap_fail", "raw.unsupported", "ddraw.absent"})
                 ASSERT_EQ(TestPhoneCtl(p, {"screen", "set", sw, "1"}), 0);
         },
         "\\Program Files\\Veyra\\Corvel2.exe", "", "0x0", false},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case builds its own phone, because the counts below (one ended veyra, one
        // WM_CLOSE) are taken over the phone's whole run.
        LockPhone lp;
        ASSERT_TRUE(lp.ok());
        TestPhone& p = lp.phone;
        c.prepare(p);
        ASSERT_EQ(TestPhoneCtl(p, {"start", c.service, "-show"}), 0);
        std::string id, box;
        ASSERT_TRUE(WaitForBox(p, id, box));
        EXPECT_TRUE(Has(box, "Veyra")) << box;
        if (!c.text.empty()) {
            EXPECT_TRUE(Has(box, Listed(c.text))) << box;
        }
        // "ID WINDOW PROCESS TYPE CAPTION TEXT"
        std::istringstream fields(box);
        std::string box_id, window, process, type;
        fields >> box_id >> window >> process >> type;
        EXPECT_EQ(type, c.type) << box;
        // "The operation completed successfully" is the system's text for error code 0, which a
        // box would show if the failure's code were lost before the text was made.
        EXPECT_FALSE(Has(box, "completed successfully")) << "a failure's own text: " << box;
        WindowFlags veyra = FlagsOf(p, "Veyra");
        // Read while the box is still open, since closing it enables its owner again. The left
        // side is false both without a window and with an enabled one, so an unowned box passes in
        // either state.
        EXPECT_EQ(veyra.exists && !veyra.enabled, c.owned);
        ASSERT_EQ(TestPhoneCtl(p, {"msgbox", "answer", id, "ok"}), 0);
        ASSERT_TRUE(WaitForEnded(p, "veyra.exe", 1));
        EXPECT_EQ(EndedCodes(p, "veyra.exe")[0], 0);
        // Veyra has ended, so its post is already in the journal and needs no wait; the service
        // acts on it in its own time, hence the WaitFor below.
        auto close = Posts(p, "veyra.exe", "Corvel2", WM_CLOSE);
        ASSERT_EQ(close.size(), 1u);
        EXPECT_EQ(close[0].w, 0u);
        EXPECT_EQ(close[0].l, 0);
        EXPECT_TRUE(WaitFor([&] { return !Running(p, "Corvel2.exe"); }));
        EXPECT_TRUE(CtlLines(p, {"msgbox"}).empty()) << "one box, not one per restart";
    }
}

TEST(LockScreenFailures, OutsideTheProgramFolderWithoutAService) {
    LockPhone lp;
    ASSERT_TRUE(lp.ok());
    TestPhone& p = lp.phone;
    namespace fs = std::filesystem;
    std::string to = p.folder + "/fs/Storage Card";
    fs::create_directories(to);
    fs::copy(InstallDir(p) + "/veyra.exe", to + "/veyra.exe", fs::copy_options::copy_symlinks);
    ASSERT_EQ(TestPhoneCtl(p, {"start", "\\Storage Card\\veyra.exe"}), 0);
    std::string id, box;
    ASSERT_TRUE(WaitForBox(p, id, box));
    // The quotes are part of the searched text, so the box's text must match from end to end.
    EXPECT_TRUE(Has(box, "\"Please reinstall Veyra to device.\"")) << box;
    ASSERT_EQ(TestPhoneCtl(p, {"msgbox", "answer", id, "ok"}), 0);
    ASSERT_TRUE(WaitForEnded(p, "veyra.exe", 1));
    EXPECT_EQ(EndedCodes(p, "veyra.exe")[0], 0);
    // Both checks come after veyra has ended, when it can no longer post or start anything.
    EXPECT_TRUE(Posts(p, "veyra.exe", "Corvel2", WM_CLOSE).empty());
    EXPECT_FALSE(Running(p, "Corvel2.exe")) << "no service is started from outside";
}

} // namespace
