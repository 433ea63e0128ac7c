// The service's copies of the settings: their defaults and the rules applied in memory.
#include "service_settings.h"
#include "test_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the in-memory half of the settings, with no phone and no registry. The kept settings are
// compared with the schema they are drawn from, the rules are run over a table of cases, and the
// picture extension checks that tell a file from a folder are tried directly. Each case works on
// its own local ServiceGlobals, so g_service is not touched. Defaults are set first, then a case's
// changes, then the rules.
TEST(ServiceSettings, KeptValuesComeFromTheSchema) {
    ServiceGlobals g{};
    SetServiceSettingDefaults(g);
    for (size_t i = 0; i < kKeptSettingCount; i++) {
        const KeptSetting& k = kKeptSettings[i];
        const SettingDef* d = FindSetting(k.name);
        ASSERT_NE(d, nullptr) << Narrow(k.name);
        EXPECT_TRUE(d->readers & PROGRAM_SERVICE) << Narrow(k.name);
        EXPECT_TRUE(d->service == SERVICE_RESTORES || d->service == SERVICE_READS)
            << Narrow(k.name);
        // One member per value, of the value's width.
        EXPECT_EQ(k.byte_member != nullptr, d->kind == SETTING_BYTE) << Narrow(k.name);
        EXPECT_EQ(k.dword_member != nullptr, d->kind == SETTING_DWORD) << Narrow(k.name);
        // Relies on one of the two member pointers being set, as the checks above demand. A byte
        // is widened to DWORD, so both widths compare with the schema's value.
        DWORD held = k.byte_member ? g.*k.byte_member : g.*k.dword_member;
        // Without a device to ask, a flagged entry must hold NO_VIBRATION_LED, not the value in
        // the schema.
        DWORD expected = (d->flags & SETTING_DEVICE_DEFAULT) ? NO_VIBRATION_LED : d->value;
        EXPECT_EQ(held, expected) << Narrow(k.name);
        // Compares addresses, not names, so a name listed twice fails for one of its two entries.
        EXPECT_EQ(FindKeptSetting(d->name), &k);
    }
    // The loop only shows that the copy agrees with the schema. These literals pin the numbers
    // themselves, so a changed default in the schema is noticed here.
    EXPECT_EQ(g.AutoStart, 1);
    EXPECT_EQ(g.WakeUpDelayMS, 500u);
    EXPECT_EQ(g.ResetTAPI, 1);
    EXPECT_EQ(g.CallerIDKeyDelay, 70u);
}

// Limits are tried with a value beyond the bound, and the result must be the bound itself: a key
// delay of 69 becomes 70, and 7 appointments become 6.
TEST(ServiceSettings, RulesInMemory) {
    struct Case {
        const char* what;
        void (*set)(ServiceGlobals&);
        const WCHAR* wallpaper;
        const WCHAR* wallpaper_l;
        bool (*check)(const ServiceGlobals&);
    } cases[] = {
        {"wake-up delay at least 300", [](ServiceGlobals& g) { g.WakeUpDelayMS = 100; }, u"", u"",
         [](const ServiceGlobals& g) { return g.WakeUpDelayMS == 300; }},
        {"boot delay at least 5000", [](ServiceGlobals& g) { g.DelayBootUpMS = 10; }, u"", u"",
         [](const ServiceGlobals& g) { return g.DelayBootUpMS == 5000; }},
        {"unknown caller at least 4000", [](ServiceGlobals& g) { g.DelayUnknownCallerMS = 0; }, u"",
         u"", [](const ServiceGlobals& g) { return g.DelayUnknownCallerMS == 4000; }},
        {"key delay at least 70", [](ServiceGlobals& g) { g.CallerIDKeyDelay = 69; }, u"", u"",
         [](const ServiceGlobals& g) { return g.CallerIDKeyDelay == 70; }},
        {"appointments at most 6", [](ServiceGlobals& g) { g.ShowAppointment = 7; }, u"", u"",
         [](const ServiceGlobals& g) { return g.ShowAppointment == 6; }},
        {"days at most 100", [](ServiceGlobals& g) { g.AppointmentDays = 250; }, u"", u"",
         [](const ServiceGlobals& g) { return g.AppointmentDays == 100; }},
        {"no close without start",
         [](ServiceGlobals& g) {
             g.HPstartPavo = 0;
             g.HPclosePavo = 2;
         },
         u"", u"", [](const ServiceGlobals& g) { return g.HPclosePavo == 0; }},
        {"previews need the notifications",
         [](ServiceGlobals& g) {
             g.LockNotification = 0;
             // All three are switched on, so a rule that forgets one of them fails.
             g.ShowSMSPreview = g.ShowMMSPreview = g.ShowEmailPreview = 1;
         },
         u"", u"",
         [](const ServiceGlobals& g) {
             return !g.ShowSMSPreview && !g.ShowMMSPreview && !g.ShowEmailPreview;
         }},
        {"previews kept with the notifications",
         [](ServiceGlobals& g) {
             // The opposite of the case before: a rule that cleared the previews regardless would
             // pass there and fail here.
             g.LockNotification = 1;
             g.ShowSMSPreview = 1;
         },
         u"", u"", [](const ServiceGlobals& g) { return g.ShowSMSPreview == 1; }},
        {"no hook without the volume overlay",
         [](ServiceGlobals& g) {
             g.VolumeControl = 0;
             // This setting is a negative one: 0 asks for the hook, and the rule must raise it to
             // 1 when the volume overlay is off.
             g.NoKeyBoardHook = 0;
         },
         u"", u"", [](const ServiceGlobals& g) { return g.NoKeyBoardHook == 1; }},
        {"outgoing caller screen needs caller id",
         [](ServiceGlobals& g) {
             g.CallerID = 0;
             g.DialedID = 1;
         },
         u"", u"", [](const ServiceGlobals& g) { return g.DialedID == 0; }},
        {"two pictures stop the slide show", [](ServiceGlobals& g) { g.WallpaperChangeTime = 5; },
         u"\\My Pictures\\a.JPG", u"\\b.png",
         [](const ServiceGlobals& g) { return g.WallpaperChangeTime == 0; }},
        {"a folder keeps the slide show", [](ServiceGlobals& g) { g.WallpaperChangeTime = 5; },
         u"\\a.jpg", u"\\My Pictures",
         [](const ServiceGlobals& g) { return g.WallpaperChangeTime == 5; }},
        {"an empty wallpaper keeps it", [](ServiceGlobals& g) { g.WallpaperChangeTime = 5; },
         u"\\a.gif", u"", [](const ServiceGlobals& g) { return g.WallpaperChangeTime == 5; }},
    };
    for (const Case& c : cases) {
        // New globals for each case, so no change leaks into the next one.
        ServiceGlobals g{};
        SetServiceSettingDefaults(g);
        // Must come after the defaults, which would overwrite it, and before the rules, which are
        // to act on it.
        c.set(g);
        // The wallpapers are passed beside the globals. Only two picture files stop the slide
        // show: \a.jpg with the folder \My Pictures keeps the 5, and so does \a.gif with an empty
        // second path.
        ApplyServiceSettingRules(g, c.wallpaper, c.wallpaper_l);
        EXPECT_TRUE(c.check(g)) << c.what;
    }
}

// The last four characters are compared without regard to case. ".jpeg" fails because its last
// four are "jpeg", without the point, while ".png" passes with no name before it.
TEST(ServiceSettings, PictureExtensions) {
    EXPECT_TRUE(HasJpgExtension(u"a.jpg"));
    EXPECT_TRUE(HasJpgExtension(u"\\x\\A.JpG"));
    EXPECT_FALSE(HasJpgExtension(u"jpg")); // shorter than four characters
    EXPECT_FALSE(HasJpgExtension(u".jpeg"));
    EXPECT_FALSE(HasJpgExtension(u"ajpg")); // no point
    EXPECT_TRUE(HasPngExtension(u".png"));
    EXPECT_TRUE(HasBmpExtension(u"w.bmp"));
    EXPECT_TRUE(HasGifExtension(u"w.GIF"));
    EXPECT_FALSE(HasGifExtension(u"w.png"));
    // A null path is answered with false, so callers need no check of their own.
    EXPECT_FALSE(HasPngExtension(nullptr));
}

} // namespace
