// A long run stays bounded: the logs rotate at a size, `devicectl journal` reads across
// the copies, and ended programs leave the tables but for a short history.
#include "core/rotating_log.h"
#include "ipc/link.h"
#include "test_phone.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(DeviceLogs, RotateAtTheSizeKeepingTwoOldCopiesInOrder) {
    std::string dir = std::string(testing::TempDir()) + "rotating_log_test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string path = dir + "/x.log";
    RotatingLog log;
    ASSERT_TRUE(RotatingLogOpen(log, path, true));
    const std::string pad(90, '.');
    const int lines = 120000; // about 11 MiB: more than three files' worth
    for (int i = 0; i < lines; i++)
        RotatingLogWrite(log, std::to_string(i) + pad);
    RotatingLogClose(log);
    EXPECT_FALSE(std::filesystem::exists(path + ".3"));
    std::string all;
    for (std::string p : {path + ".2", path + ".1", path}) {
        ASSERT_TRUE(std::filesystem::exists(p)) << p;
        EXPECT_LE(std::filesystem::file_size(p), (uintmax_t)LOG_ROTATE_BYTES) << p;
        all += ReadAll(p);
    }
    // The copies together are the newest lines, whole and in order, up to the last.
    std::istringstream in(all);
    std::string line;
    int prev = -1;
    while (std::getline(in, line)) {
        int n = std::stoi(line);
        if (prev >= 0) {
            ASSERT_EQ(n, prev + 1);
        }
        prev = n;
        EXPECT_EQ(line.size(), std::to_string(n).size() + pad.size());
    }
    EXPECT_EQ(prev, lines - 1);
    // A fresh start begins with no copies.
    ASSERT_TRUE(RotatingLogOpen(log, path, true));
    RotatingLogClose(log);
    EXPECT_FALSE(std::filesystem::exists(path + ".1"));
    std::filesystem::remove_all(dir);
}

TEST(DeviceLogs, TheJournalIsReadAcrossItsCopies) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok);
    std::string run = p.phone.folder + "/run/";
    std::ofstream(run + "journal.log.2") << "1 oldest\n";
    std::ofstream(run + "journal.log.1") << "2 older\n";
    std::string out;
    ASSERT_EQ(TestPhoneCtl(p.phone, {"journal"}, &out), 0);
    EXPECT_EQ(out.rfind("1 oldest\n2 older\n", 0), 0u) << out;
    EXPECT_EQ(out.substr(17), ReadAll(run + "journal.log"));
}

TEST(DeviceLogs, AProgramsOutputStartsAnewPastTheSizeWhileItRuns) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(TestPhoneCtl(p.phone, {"clock", "freeze"}), 0);
    std::string out = p.phone.folder + "/run/chatty.out";
    std::string big((size_t)LOG_ROTATE_BYTES + 1000, 'x');
    std::ofstream(out, std::ios::binary) << big;
    // Well within the size: left as it is.
    std::ofstream(p.phone.folder + "/run/quiet.out", std::ios::binary) << "a line\n";
    ASSERT_EQ(TestPhoneCtl(p.phone, {"clock", "advance", "10000"}), 0);
    EXPECT_TRUE(WaitFor([&] { return std::filesystem::file_size(out) == 0; }));
    EXPECT_EQ(ReadAll(out + ".1"), big);
    EXPECT_EQ(ReadAll(p.phone.folder + "/run/quiet.out"), "a line\n");
    EXPECT_FALSE(std::filesystem::exists(p.phone.folder + "/run/quiet.out.1"));
}

// Says hello as a peer of its own host pid and hangs up: one short program (or tool).
void ShortPeer(TestPhone& phone, int i, uint32_t kind) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string sock = phone.folder + "/run/device.sock";
    strncpy(addr.sun_path, sock.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(connect(fd, (sockaddr*)&addr, sizeof addr), 0);
    LinkHello hello;
    hello.host_pid = 1000000 + i;
    hello.host_tid = 1;
    hello.kind = kind;
    hello.module = "short-" + std::to_string(i);
    WireWriter w;
    LinkPutHello(w, hello);
    uint32_t status = 1;
    std::vector<uint8_t> reply;
    EXPECT_TRUE(WireSendFrame(fd, OP_HELLO, w.buf) && WireRecvFrame(fd, status, reply));
    close(fd);
}

std::string Listing(TestPhone& phone) {
    std::string out;
    TestPhoneCtl(phone, {"processes"}, &out);
    return out;
}

TEST(DeviceLogs, EndedProgramsLeaveTheTableButForAShortHistory) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok);
    for (int i = 0; i < 150; i++)
        ShortPeer(p.phone, i, LINK_PROGRAM);
    // The last one ended is listed, the first ones are gone.
    ASSERT_TRUE(WaitFor(
        [&] { return Listing(p.phone).find("ended 0\tshort-149\n") != std::string::npos; }));
    std::string out = Listing(p.phone);
    EXPECT_EQ(out.find("\tshort-0\n"), std::string::npos) << out;
    size_t ended = 0;
    for (size_t at = 0; (at = out.find("\tended ", at)) != std::string::npos; at++)
        ended++;
    EXPECT_LE(ended, 64u) << out;
    EXPECT_GE(ended, 60u) << out;
}

TEST(DeviceLogs, ManyEndedToolLinksLeaveAnEndedProgramListed) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok);
    ShortPeer(p.phone, 0, LINK_PROGRAM);
    ASSERT_TRUE(
        WaitFor([&] { return Listing(p.phone).find("ended 0\tshort-0\n") != std::string::npos; }));
    // A test polling the phone: far more control links than the history holds.
    for (int i = 1; i <= 150; i++)
        ShortPeer(p.phone, i, LINK_CONTROL);
    EXPECT_NE(Listing(p.phone).find("ended 0\tshort-0\n"), std::string::npos);
}

} // namespace
