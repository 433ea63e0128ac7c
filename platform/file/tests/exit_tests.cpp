// Programs close what they hold from the destructors of their globals.
#include "test_phone.h"

#include <gtest/gtest.h>

#include <fstream>

TEST(ProgramExit, GlobalsMayStillCloseFilesAndKeys) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok);
    int pid = TestPhoneSpawn(p.phone, EXIT_PEER);
    EXPECT_EQ(TestPhoneWaitExit(pid, 10000), 0);
    std::ifstream in(p.phone.folder + "/fs/exit.txt");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "quit");
}
