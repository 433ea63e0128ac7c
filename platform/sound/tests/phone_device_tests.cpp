// The phone device, the wave volume in the beep lines and the sound profile calls on a
// real phone, read back through the control tool.
#include "sound/sound.h"
#include "sound/wave_out.h"
#include "telephony/phone.h"

#include "ipc/link.h"
#include "registry/state.h"
#include "test_phone.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs the control tool and returns what it printed. A failed run is reported but does not end the
// test.
std::string Ctl(TestPhone& phone, const std::vector<std::string>& args) {
    std::string out;
    EXPECT_EQ(TestPhoneCtl(phone, args, &out), 0);
    return out;
}

// The result starts at -1, so an open that was never tried cannot look like success, which is 0.
struct Opened {
    HPHONEAPP app = 0;
    HPHONE phone = 0;
    LONG result = -1;
};

// Starts an app of its own at each call and opens device 0 for it. The start is checked here; the
// outcome of phoneOpen is left in result for the test to judge.
Opened Open(DWORD privilege = PHONEPRIVILEGE_OWNER) {
    Opened o;
    PHONEINITIALIZEEXPARAMS params{};
    params.dwTotalSize = sizeof params;
    params.dwOptions = PHONEINITIALIZEEXOPTION_USEEVENT;
    DWORD devices = 0, version = PHONE_API_VERSION;
    EXPECT_EQ(phoneInitializeEx(&o.app, 0, nullptr, u"test", &devices, &version, &params), 0);
    EXPECT_EQ(devices, 1u);
    o.result = phoneOpen(o.app, 0, &o.phone, PHONE_API_VERSION, 0, 0, privilege);
    return o;
}

TEST(PhoneDevice, StatusNamesTheDeviceThatCarriesTheCall) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok && WaitFor([] { return LinkAvailable(); }));
    Opened o = Open();
    ASSERT_EQ(o.result, 0);
    // The first case runs no command and sees the phone as it starts. The last one puts the
    // handset back, which the check after the loop relies on.
    struct Case {
        const char* hook;
        DWORD handset, speaker, headset;
    } cases[] = {
        {nullptr, 1, 0, 0},
        {"speaker", 0, 1, 0},
        {"headset", 0, 0, 1},
        {"handset", 1, 0, 0},
    };
    for (const Case& c : cases) {
        if (c.hook) Ctl(p.phone, {"sounds", "hook", c.hook});
        // Zeroed on each round, so a mode left by the case before cannot pass for this one's.
        BYTE block[359] = {};
        PHONESTATUS* s = (PHONESTATUS*)block;
        s->dwTotalSize = sizeof block;
        ASSERT_EQ(phoneGetStatus(o.phone, s), 0);
        EXPECT_EQ(s->dwHandsetHookSwitchMode, c.handset) << (c.hook ? c.hook : "fresh");
        EXPECT_EQ(s->dwSpeakerHookSwitchMode, c.speaker) << (c.hook ? c.hook : "fresh");
        EXPECT_EQ(s->dwHeadsetHookSwitchMode, c.headset) << (c.hook ? c.hook : "fresh");
        EXPECT_EQ(s->dwNumOwners, 1u);
    }
    EXPECT_NE(Ctl(p.phone, {"sounds", "volume"}).find("hook handset\n"), std::string::npos);
}

TEST(PhoneDevice, OpenFailsWhileTheSwitchIsSetAndChecksSizes) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok && WaitFor([] { return LinkAvailable(); }));
    HPHONEAPP app = 0;
    DWORD devices = 0, version = PHONE_API_VERSION;
    PHONEINITIALIZEEXPARAMS small{};
    // One byte short of the structure, which is enough to be refused.
    small.dwTotalSize = sizeof small - 1;
    small.dwOptions = PHONEINITIALIZEEXOPTION_USEEVENT;
    EXPECT_EQ(phoneInitializeEx(&app, 0, nullptr, u"t", &devices, &version, &small),
              PHONEERR_STRUCTURETOOSMALL);
    DWORD negotiated = 0;
    Opened o = Open();
    // This range does not include PHONE_API_VERSION, so there is no version to agree on; the next
    // call offers just that one.
    EXPECT_EQ(phoneNegotiateAPIVersion(o.app, 0, 0x10000, 0x10004, &negotiated, nullptr),
              PHONEERR_INCOMPATIBLEAPIVERSION);
    EXPECT_EQ(phoneNegotiateAPIVersion(o.app, 0, PHONE_API_VERSION, PHONE_API_VERSION, &negotiated,
                                       nullptr),
              0);
    EXPECT_EQ(negotiated, PHONE_API_VERSION);
    ASSERT_EQ(o.result, 0);
    PHONESTATUS tiny{};
    tiny.dwTotalSize = 12;
    EXPECT_EQ(phoneGetStatus(o.phone, &tiny), PHONEERR_STRUCTURETOOSMALL);
    // The count is 1: the phone opened by Open. The refused start above opened nothing.
    EXPECT_NE(Ctl(p.phone, {"sounds", "volume"}).find("phone open 1\n"), std::string::npos);

    // The switch makes phoneOpen fail until "none" clears it; the same call then succeeds with the
    // same arguments.
    Ctl(p.phone, {"sounds", "fail", "phone-open"});
    HPHONE second = 0;
    EXPECT_EQ(phoneOpen(o.app, 0, &second, PHONE_API_VERSION, 0, 0, PHONEPRIVILEGE_OWNER),
              PHONEERR_OPERATIONFAILED);
    Ctl(p.phone, {"sounds", "fail", "none"});
    EXPECT_EQ(phoneOpen(o.app, 0, &second, PHONE_API_VERSION, 0, 0, PHONEPRIVILEGE_OWNER), 0);
    EXPECT_EQ(phoneClose(second), 0);
    EXPECT_EQ(phoneClose(second), PHONEERR_INVALPHONEHANDLE) << "closed once only";
    // The phone from Open has not been closed by hand, so the count reaches 0 through the shutdown
    // alone.
    EXPECT_EQ(phoneShutdown(o.app), 0);
    EXPECT_NE(Ctl(p.phone, {"sounds", "volume"}).find("phone open 0\n"), std::string::npos)
        << "the shutdown closes what the app opened";
}

TEST(PhoneDevice, VolumeAndGainArePerHookDevice) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok && WaitFor([] { return LinkAvailable(); }));
    Opened o = Open();
    ASSERT_EQ(o.result, 0);
    DWORD v = 0;
    ASSERT_EQ(phoneGetVolume(o.phone, PHONEHOOKSWITCHDEV_HANDSET, &v), 0);
    // The level of a phone nobody has changed yet; the report below shows the handset still at it
    // after the speaker was set.
    EXPECT_EQ(v, 0x9999u);
    EXPECT_EQ(phoneSetVolume(o.phone, PHONEHOOKSWITCHDEV_SPEAKER, 0xCCCC), 0);
    EXPECT_EQ(phoneSetGain(o.phone, PHONEHOOKSWITCHDEV_SPEAKER, 0x3333), 0);
    // Levels end at 0xFFFF, so this is the first value too large.
    EXPECT_EQ(phoneSetVolume(o.phone, PHONEHOOKSWITCHDEV_SPEAKER, 0x10000), PHONEERR_INVALPARAM);
    // 3 is the handset and speaker bits together, and the call takes one device at a time.
    EXPECT_EQ(phoneSetVolume(o.phone, 3, 1), PHONEERR_INVALHOOKSWITCHDEV);
    // Still the value of the accepted call: the refused ones changed nothing.
    ASSERT_EQ(phoneGetVolume(o.phone, PHONEHOOKSWITCHDEV_SPEAKER, &v), 0);
    EXPECT_EQ(v, 0xCCCCu);
    std::string report = Ctl(p.phone, {"sounds", "volume"});
    EXPECT_NE(report.find("handset volume 0x9999 gain 0x9999\n"), std::string::npos) << report;
    EXPECT_NE(report.find("speaker volume 0xCCCC gain 0x3333\n"), std::string::npos) << report;

    // A monitor may open the phone next to its owner, but may not change the volume.
    Opened watcher = Open(PHONEPRIVILEGE_MONITOR);
    ASSERT_EQ(watcher.result, 0);
    EXPECT_EQ(phoneSetVolume(watcher.phone, PHONEHOOKSWITCHDEV_HANDSET, 1),
              PHONEERR_INVALPRIVILEGE);
}

TEST(Sounds, BeepLinesCarryTheWaveVolumeAtTheirStartAndEnd) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok && WaitFor([] { return LinkAvailable(); }));
    // With the clock frozen, phone time moves by the "advance" commands alone, so it is known
    // which volume holds at a beep's start and end.
    Ctl(p.phone, {"clock", "freeze"});
    ASSERT_EQ(waveOutSetVolume(0, 0x33333333), MMSYSERR_NOERROR);
    ASSERT_TRUE(MessageBeep(1));
    Ctl(p.phone, {"clock", "advance", "100"});
    ASSERT_EQ(waveOutSetVolume(0, 0x66666666), MMSYSERR_NOERROR); // while it sounds
    // A beep lasts 300 ms. This one started at 0, the volume changed at 100, and the clock now
    // stands at 500, past its end: its line carries 0x33333333 and then 0x66666666.
    Ctl(p.phone, {"clock", "advance", "400"});
    ASSERT_TRUE(MessageBeep(1));
    // No time has passed since the second beep began, so this volume counts for its start as well
    // as its end.
    ASSERT_EQ(waveOutSetVolume(0, 0x11111111), MMSYSERR_NOERROR); // put back at once
    std::string out = Ctl(p.phone, {"sounds"});
    EXPECT_NE(out.find(" 1 wave 0x33333333 0x66666666\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" 1 wave 0x11111111 0x11111111\n"), std::string::npos)
        << "a volume put back at once is the one the beep sounds at\n"
        << out;
    // Set from outside the program, and read back through the program's own call.
    Ctl(p.phone, {"sounds", "volume", "wave", "0xFFFFFFFF"});
    DWORD v = 0;
    ASSERT_EQ(waveOutGetVolume(0, &v), MMSYSERR_NOERROR);
    EXPECT_EQ(v, 0xFFFFFFFFu);
}

TEST(SoundProfile, TypeIsTheShellModeAndFilesAreKept) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok && WaitFor([] { return LinkAvailable(); }));
    std::string report = Ctl(p.phone, {"sounds", "volume"});
    EXPECT_NE(report.find("wave 0xCCCCCCCC\nring 3\nmode normal\n"), std::string::npos) << report;
    SNDFILEINFO info{};
    ASSERT_EQ(SndGetSound(SND_EVENT_ALL, &info), S_OK);
    EXPECT_EQ(info.sstType, SND_SOUNDTYPE_ON);
    const char16_t path[] = u"\\Windows\\ring.wav";
    // Half the byte size is the number of 16-bit characters, closing null included: 36 bytes, 18
    // characters.
    std::copy(path, path + sizeof path / 2, info.szPathName);
    // SND_SOUNDTYPE_ON comes last, so it has to replace another type; at the start it would match
    // the fresh phone without any change.
    for (SND_SOUNDTYPE type : {SND_SOUNDTYPE_VIBRATE, SND_SOUNDTYPE_NONE, SND_SOUNDTYPE_ON}) {
        info.sstType = type;
        ASSERT_EQ(SndSetSound(SND_EVENT_ALL, &info, TRUE), S_OK);
        // 9 is none of the three types, so a value left unwritten would not match.
        DWORD mode = 9;
        ASSERT_EQ(RegistryGetDWORD(HKEY_CURRENT_USER,
                                   u"ControlPanel\\Notifications\\ShellOverrides", u"Mode", &mode),
                  S_OK);
        EXPECT_EQ(mode, (DWORD)type);
        SNDFILEINFO back{};
        ASSERT_EQ(SndGetSound(SND_EVENT_ALL, &back), S_OK);
        EXPECT_EQ(back.sstType, type);
        EXPECT_EQ(std::u16string(back.szPathName), std::u16string(path));
    }
    // Numbers outside the enums are refused, for the type as for the event.
    info.sstType = (SND_SOUNDTYPE)7;
    EXPECT_EQ(SndSetSound(SND_EVENT_ALL, &info, TRUE), E_INVALIDARG);
    EXPECT_EQ(SndGetSound((SND_EVENT)3, &info), E_INVALIDARG);
}

} // namespace
