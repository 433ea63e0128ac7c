// Sounds on a real phone: what each call answers and the journal line it leaves.
#include "sound/sound.h"

#include "ipc/link.h"
#include "process/modules.h"
#include "test_phone.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// The command's status is dropped, so a caller notices a failure only through the text it
// searches.
std::string Journal(TestPhone& phone) {
    std::string out;
    TestPhoneCtl(phone, {"journal"}, &out);
    return out;
}

// Each case makes one call, checks its BOOL and then looks for its line in the journal. The
// journal keeps the path as the program spelled it, which the upper-case row shows: it finds
// lock.wav but is logged in capitals.
TEST(Sounds, CallsAnswerAndAreJournalled) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok && WaitFor([] { return LinkAvailable(); }));
    std::string fs = p.phone.folder + "/fs";
    mkdir((fs + "/Windows").c_str(), 0755);
    std::ofstream(fs + "/Windows/lock.wav") << "RIFF";
    mkdir((fs + "/Sounds").c_str(), 0755);

    // The line ends in the flags in hex: SND_ASYNC 0x1, SND_NODEFAULT 0x2 and SND_NOSTOP 0x10
    // together give 0x13. Backslashes are doubled in the journal, hence four in the literal; the
    // sounds list of the later test has them single.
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
        // The closing newline matters: without it the flags 0x1 would also match a line that ends
        // in 0x13.
        std::string line = head + std::string(c.line) + "\n";
        EXPECT_EQ(sndPlaySoundW(c.path, c.flags), c.result) << line;
        EXPECT_NE(Journal(p.phone).find(line), std::string::npos) << line << Journal(p.phone);
    }
}

} // namespace

namespace {

// A PCM wave of ms milliseconds (8 kHz, 8 bits, mono: 8 bytes a millisecond).
void WriteWave(const std::string& path, unsigned ms) {
    // Appends the low n bytes of v, lowest first, as RIFF wants: 8000 is 0x1F40 and becomes 40 1F
    // 00 00.
    auto le = [](std::string& s, uint32_t v, int n) {
        for (int i = 0; i < n; i++)
            s += (char)(v >> (8 * i));
    };
    uint32_t data = ms * 8;
    std::string w = "RIFF";
    // The RIFF size counts what follows it: "WAVE" 4, the fmt chunk 8 + 16 and the data chunk's
    // head 8 make 36, then the samples.
    le(w, 36 + data, 4);
    w += "WAVEfmt ";
    le(w, 16, 4);
    le(w, 1, 2);    // PCM
    le(w, 1, 2);    // mono
    le(w, 8000, 4); // rate
    le(w, 8000, 4); // bytes a second
    le(w, 1, 2);
    le(w, 8, 2);
    w += "data";
    le(w, data, 4);
    // Unsigned 8-bit samples rest at 0x80, so the wave is silent.
    w += std::string(data, '\x80');
    std::ofstream(path, std::ios::binary) << w;
}

std::vector<std::string> SoundLines(TestPhone& phone) {
    std::string out;
    TestPhoneCtl(phone, {"sounds"}, &out);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        // Without a last newline end is npos; the count is then huge and substr stops at the end
        // of the text.
        std::string line = out.substr(start, end - start);
        lines.push_back(line.substr(line.find(' ') + 1)); // without the tick
        start = end == std::string::npos ? out.size() : end + 1;
    }
    return lines;
}

// The steps share one time line: long.wav starts at 0, is still playing at 2400 ms, and has ended
// at 2600 when odd.wav starts. At 3500 odd.wav has played 900 of its 1000 ms, so the next call
// cuts it.
TEST(Sounds, LengthsNoStopCutsAndBeeps) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok && WaitFor([] { return LinkAvailable(); }));
    // With the clock frozen only the advances below move time, so a slow test run cannot let a
    // sound end early.
    ASSERT_EQ(TestPhoneCtl(p.phone, {"clock", "freeze"}), 0);
    std::string fs = p.phone.folder + "/fs";
    WriteWave(fs + "/long.wav", 2500);
    std::ofstream(fs + "/odd.wav") << "not a wave";
    const std::string m = "platform_sound_tests ";
    struct Step {
        const char16_t* path;
        UINT flags;
        unsigned advance_ms; // before the call
        BOOL result;
    } steps[] = {
        {u"\\long.wav", SND_ASYNC, 0, TRUE},
        {u"\\odd.wav", SND_ASYNC | SND_NOSTOP, 2400, FALSE}, // long.wav lasts 2.5 s
        {u"\\odd.wav", SND_ASYNC | SND_NOSTOP, 200, TRUE},   // it has ended
        {u"\\long.wav", SND_SYNC, 900, TRUE},                // odd.wav lasts 1 s: cut
        {nullptr, 0, 0, TRUE},
    };
    for (const Step& s : steps) {
        if (s.advance_ms) {
            ASSERT_EQ(TestPhoneCtl(p.phone, {"clock", "advance", std::to_string(s.advance_ms)}), 0);
        }
        EXPECT_EQ(sndPlaySoundW(s.path, s.flags), s.result);
    }
    EXPECT_TRUE(MessageBeep(0x30));
    EXPECT_FALSE(sndPlaySoundW(u"\\odd.wav", SND_NOSTOP)) << "a beep plays for 300 ms";
    // Seven calls leave eight lines, as the cut has a line of its own before the play that caused
    // it. MessageBeep's 0x30 appears as decimal 48, and the stop line has no path, so the trailing
    // space of m is taken off.
    std::vector<std::string> want = {
        "play " + m + "\"\\long.wav\" async",          "refused " + m + "\"\\odd.wav\"",
        "play " + m + "\"\\odd.wav\" async nostop",    "cut " + m + "\"\\odd.wav\"",
        "play " + m + "\"\\long.wav\" sync",           "stop " + m.substr(0, m.size() - 1),
        "beep " + m + "48 wave 0xCCCCCCCC 0xCCCCCCCC", "refused " + m + "\"\\odd.wav\"",
    };
    EXPECT_EQ(SoundLines(p.phone), want);
    ASSERT_EQ(TestPhoneCtl(p.phone, {"sounds", "clear"}), 0);
    EXPECT_TRUE(SoundLines(p.phone).empty());
}

TEST(Sounds, SndStopOfTheShellLibraryStopsThisProgramsSound) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok && WaitFor([] { return LinkAvailable(); }));
    HMODULE shell = LoadLibraryW(u"aygshell.dll");
    ASSERT_NE(shell, 0u);
    auto stop = reinterpret_cast<HRESULT (*)(int, void*)>(
        reinterpret_cast<void*>(GetProcAddressW(shell, u"SndStop")));
    ASSERT_NE(stop, nullptr);
    // The whole list is compared below, so a line left by this refused call would fail the test.
    EXPECT_EQ(stop(2, nullptr), E_INVALIDARG); // another scope: nothing stopped
    EXPECT_EQ(stop(SND_SCOPE_PROCESS, nullptr), S_OK);
    std::vector<std::string> want = {"stop platform_sound_tests"};
    EXPECT_EQ(SoundLines(p.phone), want);
    FreeLibrary(shell);
}

} // namespace
