// Sounds on a real phone: what each call answers and the journal line it leaves.
#include "sound/sound.h"

#include "ipc/link.h"
#include "test_phone.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

std::string Journal(TestPhone& phone) {
    std::string out;
    TestPhoneCtl(phone, {"journal"}, &out);
    return out;
}

TEST(Sounds, CallsAnswerAndAreJournalled) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok && WaitFor([] { return LinkAvailable(); }));
    std::string fs = p.phone.folder + "/fs";
    mkdir((fs + "/Windows").c_str(), 0755);
    std::ofstream(fs + "/Windows/lock.wav") << "RIFF";
    mkdir((fs + "/Sounds").c_str(), 0755);

    struct Case {
        const char16_t* path;
        UINT flags;
        BOOL result;
        const char* line; // after "sound 0xPID MODULE "
    } cases[] = {
        {u"\\Windows\\lock.wav", SND_ASYNC | SND_NODEFAULT | SND_NOSTOP, TRUE,
         "\"\\\\Windows\\\\lock.wav\" 0x13"},
        {u"\\WINDOWS\\LOCK.WAV", SND_SYNC, TRUE, "\"\\\\WINDOWS\\\\LOCK.WAV\" 0x0"},
        {u"\\Windows\\gone.wav", SND_ASYNC | SND_NODEFAULT, FALSE,
         "\"\\\\Windows\\\\gone.wav\" 0x3"},
        {u"\\Windows\\gone.wav", SND_ASYNC, TRUE, "\"\\\\Windows\\\\gone.wav\" 0x1"}, // default
        {u"\\Sounds", SND_NODEFAULT, FALSE, "\"\\\\Sounds\" 0x2"}, // a folder is no sound
        {nullptr, 0, TRUE, "\"\" 0x0"},                            // stops what plays
    };
    char head[64];
    snprintf(head, sizeof head, "sound 0x%x platform_sound_tests ", LinkProcessId());
    for (const Case& c : cases) {
        std::string line = head + std::string(c.line) + "\n";
        EXPECT_EQ(sndPlaySoundW(c.path, c.flags), c.result) << line;
        EXPECT_NE(Journal(p.phone).find(line), std::string::npos) << line << Journal(p.phone);
    }
}

} // namespace
