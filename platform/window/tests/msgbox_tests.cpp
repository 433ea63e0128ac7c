// Message boxes: listed by the control tool, closed by a timer of their program while
// their loop runs, answered from outside, and kept in the journal.
#include "window/window.h"

#include "test_phone.h"
#include "window_test_util.h"

#include <gtest/gtest.h>

namespace {

// The id of the open box whose line holds text, or "".
std::string BoxId(TestPhone& phone, const std::string& text) {
    std::string list = CtlOutput(phone, {"msgbox"});
    size_t at = list.find(text);
    if (at == std::string::npos) return "";
    size_t line = list.rfind('\n', at);
    line = line == std::string::npos ? 0 : line + 1;
    return list.substr(line, list.find(' ', line) - line);
}

TEST(MessageBoxes, ClosedByATimerAndAnsweredFromOutside) {
    ScopedTestPhone p;
    ASSERT_TRUE(PhoneReady(p));
    ASSERT_EQ(TestPhoneCtl(p.phone, {"clock", "freeze"}), 0);
    int pid = TestPhoneSpawn(p.phone, WINDOW_PEER, {"msgbox"});
    const std::string first = "\"Corvel2 Message\" \"Corvel2 & Veyra are closing...\"";
    ASSERT_TRUE(WaitFor([&] { return !BoxId(p.phone, first).empty(); }));
    HWND box = FindWindowW(u"Dialog", u"Corvel2 Message");
    ASSERT_NE(box, 0u);
    EXPECT_TRUE(IsWindowVisible(box));
    EXPECT_FALSE(IsWindowEnabled(FindWindowW(u"BoxOwner", nullptr))); // modal

    // The owner's timer (2000 ms) closes the box from inside the box's loop.
    ASSERT_EQ(TestPhoneCtl(p.phone, {"clock", "advance", "1999"}), 0);
    EXPECT_FALSE(WaitFor([&] { return BoxId(p.phone, first).empty(); }, 200));
    ASSERT_EQ(TestPhoneCtl(p.phone, {"clock", "advance", "1"}), 0);
    const std::string second = "\"Peer\" \"Second question\"";
    std::string id;
    ASSERT_TRUE(WaitFor([&] { return !(id = BoxId(p.phone, second)).empty(); }));
    EXPECT_TRUE(BoxId(p.phone, first).empty());
    EXPECT_FALSE(IsWindow(box));

    EXPECT_EQ(TestPhoneCtl(p.phone, {"msgbox", "answer", id, "ok"}), 1); // not on a yes/no box
    EXPECT_EQ(TestPhoneCtl(p.phone, {"msgbox", "answer", "999", "yes"}), 1);
    EXPECT_EQ(TestPhoneCtl(p.phone, {"msgbox", "answer", id, "maybe"}), 1);
    EXPECT_EQ(TestPhoneCtl(p.phone, {"msgbox", "answer", id, "yes"}), 0);
    EXPECT_EQ(TestPhoneWaitExit(pid), 16); // IDOK from the close, then IDYES
    EXPECT_EQ(CtlOutput(p.phone, {"msgbox"}), "");

    std::string journal = CtlOutput(p.phone, {"journal"});
    EXPECT_NE(journal.find(first), std::string::npos) << journal;
    EXPECT_NE(journal.find(second), std::string::npos) << journal;
    EXPECT_NE(journal.find("msgbox-end " + id + " 6"), std::string::npos) << journal;
}

} // namespace
