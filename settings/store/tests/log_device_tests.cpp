// The settings log's form, the vibration LED, the hardware queries and the small
// routines.
#include "store_phone.h"

#include "small_routines.h"

#include "common/host.h"
#include "gdi/gdi.h"
#include "kernel/kernel.h"
#include "registry/state.h"

#include <cstdio>
#include <cstdlib>
#include <regex>

#include <unistd.h>

namespace {

using LogAndDevice = StorePhone;

// The log as UTF-8 lines with their CR LF.
std::vector<std::string> LogLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // Keeps just the low byte of each two-byte unit, which is enough for the ASCII text logged
        // here. Reading starts at byte 0 because the log carries no mark.
        line += bytes[i];
        if (bytes[i] == '\n') {
            lines.push_back(line);
            line.clear();
        }
    }
    // Text left over means that the last line never reached its line feed.
    EXPECT_EQ(line, "") << "a line without CR LF";
    return lines;
}

TEST_F(LogAndDevice, LogHasNoMarkAndEndsWithQuit) {
    OpenSettingsLogFile(g_settings_log, SETTINGS_LOG_NAME);
    InstallSettingsLog();
    WriteLog(u"one %d", 1);
    WriteLog(u"%s", std::u16string(300, u'x').c_str());
    WriteSettingsLogLine(g_settings_log, std::u16string(300, u'y').c_str());
    // Closing writes the quit line, which makes four lines in all. The host is then reset so that
    // nothing logs through the closed file.
    CloseLogFile(g_settings_log);
    g_common_host = CommonHost{};
    std::string bytes = FileBytes("veyra Settings.log");
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_FALSE((unsigned char)bytes[0] == 0xFF && (unsigned char)bytes[1] == 0xFE);
    auto lines = LogLines(bytes);
    ASSERT_EQ(lines.size(), 4u);
    // The stamp is eight characters, a space and a tab, so the text of a line starts at index 10.
    // The dot does not match a carriage return, so a stray one inside a line fails too.
    std::regex form("^\\d\\d:\\d\\d:\\d\\d \\t.*\\r\\n$");
    for (const std::string& l : lines)
        EXPECT_TRUE(std::regex_match(l, form)) << l;
    EXPECT_EQ(lines[0].substr(10), "one 1\r\n");
    // 10 characters of stamp, 248 of the 300 letters and CR LF make 260.
    EXPECT_EQ(lines[2].size(), 260u) << "cut to 260 with its CR LF";
    EXPECT_EQ(lines[3].substr(10), "quit\r\n");
}

TEST_F(LogAndDevice, VibrationLed) {
    EXPECT_EQ(FindVibrationLed(), 1);
    EXPECT_EQ(g_values.VibrationLedMax, 1);
    g_values.VibrationLED = 0;
    Ctl({"clock", "freeze"});
    // VibrateFor waits on the phone's clock, which is frozen, so it needs a thread of its own
    // while this one moves the time.
    std::thread t([] { VibrateFor(150); });
    // The LED must be on before the clock moves; an advance made too early would be spent before
    // the wait began.
    ASSERT_TRUE(WaitFor([&] { return Ctl({"leds"}).find(" on") != std::string::npos; }));
    Ctl({"clock", "advance", "150"});
    t.join();
    std::istringstream leds(Ctl({"leds"}));
    long on = -1, off = -1;
    std::string tick, led, state;
    // Each record is a tick, an LED number and a state. Only LED 0 counts, and the two ticks must
    // lie exactly 150 apart.
    while (leds >> tick >> led >> state) {
        if (led != "0") continue;
        if (state == "on") on = std::stol(tick);
        if (state == "off") off = std::stol(tick);
    }
    EXPECT_EQ(off - on, 150) << Ctl({"leds"});
    g_values.VibrationLED = NO_VIBRATION_LED;
    std::string before = Ctl({"leds"});
    // Runs on this thread with the clock still frozen, so it also shows that no wait happens
    // without an LED.
    VibrateFor(150);
    EXPECT_EQ(Ctl({"leds"}), before);
}

// The default profile with another LED count.
std::string ProfileWithLeds(int count) {
    // The count and the process id keep test runs side by side from sharing a profile.
    std::string path = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/store-leds-" +
                       std::to_string(count) + "-" + std::to_string(getpid()) + ".ini";
    std::ofstream(path) << "[screen]\nwidth = 480\nheight = 800\ndpi = 192\n"
                           "[modules]\nHTCAPI.dll = 0\n"
                           "[leds]\ncount = "
                        << count << "\n[hardware]\ngsensor = 0\n";
    return path;
}

TEST(VibrationLedCount, IsTheLastLedAndTheItemsRange) {
    struct Row {
        int count;
        // The LED is the last index, count less one: two LEDs give 1 and one gives 0. A count of
        // zero gives 255 for both.
        BYTE led, max;
    } rows[] = {{1, 0, 0}, {0, 255, 255}, {2, 1, 1}};
    for (const Row& r : rows) {
        std::string profile = ProfileWithLeds(r.count);
        {
            // The inner block ends this phone before its profile is removed and before the next
            // row starts another.
            ScopedTestPhone phone(profile);
            ASSERT_TRUE(phone.ok) << r.count;
            EXPECT_EQ(FindVibrationLed(), r.led) << r.count;
            EXPECT_EQ(g_values.VibrationLedMax, r.max) << r.count;
        }
        std::remove(profile.c_str());
    }
}

TEST(VibrationLedWithoutPhone, FallsBackTo255And100) {
    EXPECT_EQ(FindVibrationLed(), NO_VIBRATION_LED);
    // A query that fails leaves the range at 100, unlike a phone that reports zero LEDs, where it
    // is 255.
    EXPECT_EQ(g_values.VibrationLedMax, 100);
}

TEST_F(LogAndDevice, HardwareQueries) {
    EXPECT_FALSE(HasStylusSensor());
    EXPECT_FALSE(HasSlidingKeyboard());
    // The value is 0 and the sensor still counts as present: it is the existence of the value that
    // matters.
    RegistrySetDWORD(HKEY_CURRENT_USER, u"ControlPanel\\Keybd", u"StylusOutStatus", 0);
    EXPECT_TRUE(HasStylusSensor());
    RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"Software\\OEM\\Keyboard", u"SlidingOut", 0);
    EXPECT_TRUE(HasSlidingKeyboard());
    // Removes the first sign of a keyboard so that the last check rests on SlideKey alone.
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\OEM\\Keyboard");
    RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"System\\GDI\\Rotation", u"SlideKey", 1);
    EXPECT_TRUE(HasSlidingKeyboard());
}

TEST_F(LogAndDevice, UiFontAndThreadEvents) {
    HFONT font = CreateUiFont(26, 700);
    EXPECT_NE(font, (HFONT)0);
    DeleteObject(font);
    // Manual reset and signalled from the start, so the timeout below can only come from
    // ResetThreadEvent.
    HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    ResetThreadEvent(event);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    PulseThreadEvent(event); // nobody waits: it stays reset
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    CloseHandle(event);
}

TEST(SmallRoutines, FileNamePart) {
    struct Row {
        std::u16string path, name;
    } rows[] = {
        {u"\\My Documents\\Themes\\dark.veyra", u"dark.veyra"},
        {u"\\x", u"x"},
        {u"noslash", u"noslash"},
        {u"\\dir\\", u""},
        {u"\\" + std::u16string(300, u'n'), std::u16string(MAX_PATH - 1, u'n')},
    };
    for (const Row& r : rows) {
        WCHAR out[MAX_PATH];
        GetFileNamePart(r.path.c_str(), out, MAX_PATH);
        EXPECT_EQ(std::u16string(out), r.name) << Utf16ToUtf8(r.path);
    }
    EXPECT_FALSE(CheckFileExists(u""));
    EXPECT_EQ(AbsInt(-7), 7);
    EXPECT_EQ(AbsInt(7), 7);
    const WCHAR* text = u"a\\b\\c";
    EXPECT_EQ(FindLastChar(text, u'\\'), text + 3);
    EXPECT_EQ(FindSubstring(text, u"b\\"), text + 2);
    EXPECT_EQ(FindSubstring(text, u"z"), nullptr);
}

} // namespace
