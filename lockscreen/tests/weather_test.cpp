// The weather block's refresh on a phone with the theme installed and the clock frozen on
// Friday 2026-03-13 09:05: what each reader makes of what its program left, the dispatcher's
// report, the renderers and the hand-over.
#include "common/helpers.h"
#include "common/image_load.h"
#include "lock_wndproc.h"
#include "registry/registry.h"
#include "registry/state.h"
#include "text/wprintf.h"
#include "font/font.h"
#include "kernel/kernel.h"
#include "phone_theme.h"
#include "sql_helper.h"
#include "weather.h"
#include "weather_fixtures.h"
#include "window/message.h"
#include "window/window.h"

#include <atomic>
#include <thread>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Leaves a weather program's data in the registry, a file or a database, calls its reader directly
// and checks the code, icon, text and positions that land in g.weather. Expected images are
// rendered or loaded anew and compared by size, then pixel by pixel. Begin comes first where a
// test needs the globals, and Fresh between cases, because pending results stay until they are
// reset or handed over. The later tests go on from there: UpdateWeather posts WM_WeatherReady,
// WeatherHandOver moves the pending images to the screen, and a worker thread runs the whole loop.
struct Weather : PhoneTheme {
    LockGlobals& Begin() {
        LockGlobals& g = Start();
        EXPECT_EQ(TestPhoneCtl(phone->phone, {"clock", "set", "2026-03-13T09:05:00"}), 0);
        EXPECT_EQ(TestPhoneCtl(phone->phone, {"clock", "freeze"}), 0);
        return g;
    }
    // The text as the readers render it.
    bool TextIs(LockGlobals& g, const std::u16string& text) {
        Image expect;
        // The reference uses small text at weight 600 with the theme's colour and background, so a
        // reader that renders with another size, weight or background fails even when the words
        // are right.
        g.gfx.RenderLabelText(expect, g.sizes.SmallTextSize, 600, g.settings.TextColour,
                              text.c_str(), DT_SINGLELINE, 0, 0, 0, g.settings.TextBackground);
        const Image& got = g.weather.PendingText;
        // The sizes are compared first, so memcmp runs only on images of equal width and height.
        return got.width == expect.width && got.height == expect.height &&
               memcmp(got.pixels, expect.pixels, expect.pixel_bytes) == 0;
    }
    bool IconIs(LockGlobals& g, const std::u16string& name) {
        Image expect;
        std::u16string path = u"\\Program Files\\Veyra\\gfx\\weather\\" + name;
        // A picture that cannot be loaded fails the check here; otherwise an empty reference could
        // match an empty pending icon.
        if (!LoadImageFile(expect, g.display, path.c_str(), FitNone, 0, 0, FALSE)) return false;
        const Image& got = g.weather.PendingIcon;
        return got.width == expect.width && got.height == expect.height &&
               memcmp(got.pixels, expect.pixels, expect.pixel_bytes) == 0;
    }
    bool NoIcon(LockGlobals& g) {
        // Either sign of emptiness counts: no pixel buffer, or a width of 0.
        return !g.weather.PendingIcon.pixels || g.weather.PendingIcon.width == 0;
    }
    // Without this reset the icon, text or code of the case before could satisfy the checks of a
    // reader that did nothing.
    void Fresh(LockGlobals& g) {
        ResetImage(g.weather.PendingIcon, TRUE);
        ResetImage(g.weather.PendingText, TRUE);
        g.weather.Code = 0;
    }
};

// The first letter of the value picks its form. C carries a code and a finished text, which may be
// missing; W carries a code to be mapped and two temperatures. An unknown letter such as X still
// yields its number, 42, but renders nothing.
TEST_F(Weather, UserWeatherForms) {
    LockGlobals& g = Begin();
    struct Case {
        std::u16string value, icon, text;
        int code;
        bool rendered;
    } cases[] = {
        {u"C|7|Rain, 12\u00B0", u"7.png", u"Rain, 12\u00B0", 7, true},
        {u"C|7", u"7.png", u"", 7, true},
        {u"W|3|20|12", u"", u"20\u00B0/12\u00B0", 0, true},
        {u"X|42|1|2", u"", u"", 42, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value.begin(), c.value.end()));
        Fresh(g);
        WriteUserWeather(c.value);
        ReadUserWeather(g);
        // The W row leaves its icon and code columns unused: both expectations are derived from
        // MapWeatherIcon(3), so the test holds whatever the mapping table says.
        if (c.value[0] == u'W') {
            const int mapped = MapWeatherIcon(3);
            EXPECT_EQ(g.weather.Code, mapped);
            WCHAR name[16];
            _snwprintf(name, 16, u"%d.png", mapped);
            EXPECT_TRUE(IconIs(g, name));
        } else {
            EXPECT_EQ(g.weather.Code, c.code);
            if (!c.icon.empty()) {
                EXPECT_TRUE(IconIs(g, c.icon));
            }
        }
        if (c.rendered) {
            EXPECT_TRUE(TextIs(g, c.text));
            EXPECT_GE(g.weather.PendingTextX, 0);
        } else {
            // Fresh emptied both images, so finding them still empty shows that the reader
            // rendered nothing for this form.
            EXPECT_TRUE(NoIcon(g));
            EXPECT_EQ(g.weather.PendingText.pixels, nullptr);
        }
    }
    // A strip cell outside the strip: no icon is cut, the text still shows.
    Fresh(g);
    WriteUserWeather(u"S|45|3|4");
    ReadUserWeather(g);
    EXPECT_EQ(g.weather.Code, 45);
    EXPECT_TRUE(NoIcon(g));
    EXPECT_TRUE(TextIs(g, u"3\u00B0/4\u00B0"));
}

// Both readers pick the row by the weekday of the frozen clock. The first list has Friday second
// and in lower case, so taking the first row or comparing case would give code 3 instead of 12.
// The temperatures convert as (68 - 32) * 5 / 9 = 20 and (50 - 32) * 5 / 9 = 10.
TEST_F(Weather, TouchFlo2DAndHtcHome) {
    LockGlobals& g = Begin();
    WriteManila2DWeather(1, 2, {{u"Thu", u"3", u"70", u"60"}, {u"fri", u"12", u"68", u"50"}});
    ReadManila2DWeather(g);
    EXPECT_EQ(g.weather.Code, 12);
    EXPECT_TRUE(TextIs(g, u"20\u00B0/10\u00B0")) << "Fahrenheit shown in Celsius";
    EXPECT_TRUE(IconIs(g, u"HH_WEATHER_12.png"));
    EXPECT_EQ(g.weather.PendingIconX, 0);

    // A text that is no file name: no icon, the number still counts.
    Fresh(g);
    // The number is read from the leading digits, so "7a" gives 7, and here 68 and 50 are shown
    // unconverted.
    WriteHtcHomeWeather(0, {{u"Fri", u"7a", u"68", u"50"}});
    ReadHtcHomeWeather(g);
    EXPECT_EQ(g.weather.Code, 7);
    EXPECT_TRUE(NoIcon(g));
    EXPECT_TRUE(TextIs(g, u"68\u00B0/50\u00B0"));
}

TEST_F(Weather, PocketWeatherRoundsOrConverts) {
    LockGlobals& g = Begin();
    // The row is found by its date, not its place: WD001 is yesterday's and must be passed over.
    // The first two fields after the date are the temperatures and the last one is the code to
    // map.
    WritePocketWeather(0, 0, u"USNY0996",
                       {{u"WD001", u"2026/03/12|1|2|x|x|x|x|x|5"},
                        {u"WD002", u"2026/03/13|-2.7|3.5|x|x|x|x|x|3"}});
    ReadPocketWeather(g);
    EXPECT_EQ(g.weather.Code, MapWeatherIcon(3));
    // The result agrees with adding a half and cutting toward zero: -2.7 becomes -2.2 and then -2,
    // while 3.5 becomes 4.0 and then 4.
    EXPECT_TRUE(TextIs(g, u"-2\u00B0/4\u00B0"));
    Fresh(g);
    // No rows are passed, and the expected text relies on those written above. The conversion must
    // start from the unrounded values: -2.7 * 1.8 + 32 = 27.14 gives 27 and 3.5 * 1.8 + 32 = 38.3
    // gives 38, whereas the rounded -2 and 4 would end at 28 and 39.
    WritePocketWeather(1, 0, u"USNY0996", {});
    ReadPocketWeather(g);
    EXPECT_TRUE(TextIs(g, u"27\u00B0/38\u00B0")) << "to Fahrenheit";
}

TEST_F(Weather, WeatherPanelFile) {
    LockGlobals& g = Begin();
    // One day in the file is a block of 17 lines: the day number, two temperatures, two fillers,
    // the code as the sixth line, and eleven more fillers. A reader must step over whole blocks to
    // stay in line with the next day.
    auto block = [](int day, const std::string& t1, const std::string& t2, int code) {
        std::ostringstream s;
        s << day << "\r\n" << t1 << "\r\n" << t2 << "\r\nx\r\nx\r\n" << code << "\r\n";
        for (int i = 0; i < 11; i++)
            s << "-\r\n";
        return s.str();
    };
    // The frozen date as a day count from 1899-12-30; it has to change together with the date set
    // in Begin.
    const int today = 46094;
    // Yesterday's block stands first, so code 4 would betray a reader that stops at the first
    // block. The -9999 of today must come out as a bare dash without a degree sign.
    WriteWeatherPanel(phone->phone, {{u"Oslo", 0}}, 0, 0,
                      block(today - 1, "1", "2", 4) + block(today, "-9999", "50", 3));
    ReadWeatherPanel(g);
    EXPECT_EQ(g.weather.Code, MapWeatherIcon(3));
    EXPECT_TRUE(TextIs(g, u"-/50\u00B0"));

    // Today's block ends the file without its line end: still read whole.
    Fresh(g);
    std::string last = block(today, "68", "50", 3);
    // Cuts the final two characters, the \r\n after the last filler line.
    last = last.substr(0, last.size() - 2);
    // The unit mode sits in the bits from 5 upward, hence 4 << 5. The same kind of numbers that
    // were shown as they stood with 0 are now converted: 68 to 20 and 50 to 10.
    WriteWeatherPanel(phone->phone, {{u"Oslo", 0}}, 4 << 5, 0,
                      block(today - 1, "1", "2", 4) + last);
    ReadWeatherPanel(g);
    EXPECT_TRUE(TextIs(g, u"20\u00B0/10\u00B0")) << "unit mode 4: Celsius";

    Fresh(g);
    // Set to 9 beforehand, so that the 0 expected below proves the reader clears an old code and
    // does not just leave it alone.
    g.weather.Code = 9;
    WriteWeatherPanel(phone->phone, {{u"Oslo", 0}}, 0, 0, block(today - 1, "1", "2", 4));
    ReadWeatherPanel(g);
    EXPECT_EQ(g.weather.Code, 0) << "no block of today";

    // A city name that would lead out of the program's folder.
    HKEY cities = 0;
    // The open only proves that the fixture stored its cities under this path; if it had not, the
    // delete below would miss and the normal city would still be read.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\MarsWare\\WeatherPanel\\Cities", 0, 0,
                            &cities),
              ERROR_SUCCESS);
    RegCloseKey(cities);
    RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\MarsWare\\WeatherPanel\\Cities");
    // This leaves ".." as the name found directly below Cities. The file of the last write is
    // still there, and the code of 9 must still drop to 0.
    RegistrySetDWORD(HKEY_CURRENT_USER, u"Software\\MarsWare\\WeatherPanel\\Cities\\..\\x",
                     u"order", 0);
    g.weather.Code = 9;
    ReadWeatherPanel(g);
    EXPECT_EQ(g.weather.Code, 0);
}

TEST_F(Weather, SpbMiddayWinsAndSpansTheDay) {
    LockGlobals& g = Begin();
    // Three rows belong to today and one to tomorrow. The code comes from the row with fhr=15,
    // while the temperatures span today's rows: the highest thi is 14 at 13 and the lowest tlo is
    // 2 at 6. Tomorrow's 30 and -5 must not widen the span.
    WriteSpbWeather(15 << 8, 0, 77,
                    {u"fd=20260313;fhr=6;thi=10;tlo=2;sc=5;un=0;",
                     u"fd=20260313;fhr=13;thi=14;tlo=6;sc=9;un=0;",
                     u"fd=20260313;fhr=15;thi=12;tlo=4;sc=11;un=0;",
                     u"fd=20260314;fhr=13;thi=30;tlo=-5;sc=3;un=0;"});
    ReadSpbWeather(g);
    EXPECT_EQ(g.weather.Code, 11);
    EXPECT_TRUE(TextIs(g, u"14\u00B0/2\u00B0"));
    EXPECT_FALSE(NoIcon(g)) << "a cell of the strip";
    EXPECT_EQ(g.weather.PendingIconX, S(6));
}

TEST_F(Weather, HomeScreenDatabases) {
    LockGlobals& g = Begin();
    // A city code leads to an id, and the id leads to the forecast rows. The apostrophe in O'HARE
    // would end a text literal early if the code went into the query unquoted, and "abcdef" shows
    // that an id need not be a number.
    const std::vector<ManilaCity> cities = {
        {"AAA001", "5"}, {"O'HARE", "17"}, {"CCC003", "abcdef"}};
    // A row holds the id, the weekday, the icon number, high and low in Fahrenheit, then high and
    // low in Celsius. Id 17 has a row for Friday and one for Saturday, so the wrong day would show
    // as code 12 instead of 7.
    const std::vector<ManilaPoint> points = {
        {"17", "Friday", "7", "68", "50", "20", "10"},
        {"17", "Saturday", "12", "59", "41", "15", "5"},
        {"abcdef", "Friday", "3", "1", "2", "3", "4"},
        {"0", "Saturday", "12", "61", "42", "16", "6"},
    };
    struct Case {
        std::u16string list;
        // Counts the list from 1, so 2 means O'HARE in the three-city list. 0 stands apart: it
        // reads the rows with id "0", whatever the list holds.
        uint32_t current;
        int fahrenheit;
        int code;
        std::u16string text, icon;
    } cases[] = {
        {u"AAA001,O'HARE,CCC003", 2, 1, 7, u"68\u00B0/50\u00B0", u"HH_WEATHER_07.png"},
        {u"AAA001,O'HARE,CCC003", 2, 0, 7, u"20\u00B0/10\u00B0", u"HH_WEATHER_07.png"},
        {u"AAA001,O'HARE,CCC003", 3, 1, 3, u"1\u00B0/2\u00B0", u"HH_WEATHER_03.png"}, // long id
        {u"O'HARE", 2, 1, 0, u"", u""},       // one code, city 2: none
        {u"x' OR '1'='1", 1, 1, 0, u"", u""}, // quoted, matches nothing
        {u"AAA001", 0, 1, 12, u"61\u00B0/42\u00B0", u"HH_WEATHER_12.png"}, // _HWC, tomorrow
    };
    // The databases are written once with an empty city list, because each case sets the list,
    // city and unit in the registry itself.
    WriteManilaWeather(phone->phone, u"", 0, 1, cities, points, {});
    auto bytes = [](const std::string& p) {
        std::ifstream f(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    };
    // Both files are kept as they are before the reads, so that a reader that changes even one
    // byte of the program's databases is caught.
    const std::string city_db = bytes(ManilaCityDatabase(phone->phone));
    const std::string forecast_db = bytes(ManilaForecastDatabase(phone->phone));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list.begin(), c.list.end()) + " " + std::to_string(c.current));
        Fresh(g);
        RegistrySetString(HKEY_CURRENT_USER, u"Software\\HTC\\Manila", u"Weather.CityList",
                          c.list.c_str());
        RegistrySetDWORD(HKEY_CURRENT_USER, u"Software\\HTC\\Manila", u"Weather.CurrentCity",
                         c.current);
        RegistrySetDWORD(HKEY_CURRENT_USER, u"Software\\HTC\\Manila", u"Weather.Fahrenheit",
                         (DWORD)c.fahrenheit);
        ReadManilaWeather(g);
        EXPECT_EQ(g.weather.Code, c.code);
        // Cases that expect code 0 end with the code check; their text and icon columns are empty.
        if (c.code) {
            EXPECT_TRUE(TextIs(g, c.text));
            EXPECT_TRUE(IconIs(g, c.icon));
        }
    }
    EXPECT_EQ(bytes(ManilaCityDatabase(phone->phone)), city_db) << "only read";
    EXPECT_EQ(bytes(ManilaForecastDatabase(phone->phone)), forecast_db);

    // The current conditions: their icon, the current temperature big, the forecast small;
    // none for the city: no weather.
    WriteManilaWeather(phone->phone, u"AAA001,O'HARE", 2, 1, {}, {}, {{"17", "33", "71", "22"}});
    Fresh(g);
    g.settings.CurrentWeather = 1;
    ReadManilaWeather(g);
    EXPECT_EQ(g.weather.Code, 33);
    EXPECT_TRUE(IconIs(g, u"HH_WEATHER_33.png"));
    Image current, forecast;
    g.gfx.RenderLabelText(current, g.settings.TextFontSize, 400, g.settings.TextColour, u"71\u00B0",
                          DT_SINGLELINE, 0, 0, 0, 0);
    g.gfx.RenderLabelText(forecast, g.sizes.SmallTextSize, 400, g.settings.TextColour,
                          u"68\u00B0/50\u00B0", DT_SINGLELINE, 0, 0, 0, 0);
    // The two texts stand side by side, so the width is the sum of both; a reader that renders
    // just one of them falls short.
    EXPECT_EQ(g.weather.PendingText.width, current.width + forecast.width);
    Fresh(g);
    RegistrySetString(HKEY_CURRENT_USER, u"Software\\HTC\\Manila", u"Weather.CityList", u"AAA001");
    // The one current row belongs to id 17, so city 0 finds nothing and must not fall back to the
    // forecast.
    RegistrySetDWORD(HKEY_CURRENT_USER, u"Software\\HTC\\Manila", u"Weather.CurrentCity", 0);
    ReadManilaWeather(g);
    EXPECT_EQ(g.weather.Code, 0) << "no current row for city 0";
    // The last part is to take the forecast path again, so the setting goes back first.
    g.settings.CurrentWeather = 0;

    // A missing database is not made.
    std::filesystem::remove(ManilaCityDatabase(phone->phone));
    Fresh(g);
    // City 2 of this list has to be looked up by its code, which makes the reader ask for the
    // removed city database.
    RegistrySetDWORD(HKEY_CURRENT_USER, u"Software\\HTC\\Manila", u"Weather.CurrentCity", 2);
    RegistrySetString(HKEY_CURRENT_USER, u"Software\\HTC\\Manila", u"Weather.CityList",
                      u"A,O'HARE");
    ReadManilaWeather(g);
    EXPECT_EQ(g.weather.Code, 0);
    EXPECT_FALSE(std::filesystem::exists(ManilaCityDatabase(phone->phone)));
}

// Items count from 1, but 0 also gives the first one. A position past the end and an empty list
// both give an empty string.
TEST_F(Weather, ListItems) {
    EXPECT_EQ(GetListItem(u"a,b,c", 0), u"a");
    EXPECT_EQ(GetListItem(u"a,b,c", 1), u"a");
    EXPECT_EQ(GetListItem(u"a,b,c", 3), u"c");
    EXPECT_EQ(GetListItem(u"a,b,c", 4), u"");
    EXPECT_EQ(GetListItem(u"", 2), u"");
}

TEST_F(Weather, DispatcherReportsByCode) {
    LockGlobals& g = Begin();
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"WeatherTarget";
    RegisterClassW(&wc);
    // A real window is needed because the result arrives as a posted message; DefWindowProcW
    // ignores it, and the test takes it from the queue itself.
    g.LockWindow = CreateWindowExW(0, u"WeatherTarget", u"", 0, 0, 0, 1, 1, 0, 0, 0, nullptr);
    auto ready = [&](WPARAM* fade) {
        MSG m{};
        // Taking the message out of the queue keeps one case's result from being counted for the
        // next.
        bool got = PeekMessageW(&m, g.LockWindow, WM_WeatherReady, WM_WeatherReady, PM_REMOVE) != 0;
        if (got) *fade = m.wParam;
        return got;
    };
    WriteUserWeather(u"C|7|x");
    // Sources 0 and 9 must post nothing. With source 5 the user value yields code 7: if the code
    // was 7 before, the present fade of 20 is kept, and if it was 3, the change starts the new
    // picture at 12.
    struct Case {
        BYTE source;
        int before;
        bool posted;
        WPARAM fade;
    } cases[] = {
        {0, 7, false, 0}, {9, 7, false, 0}, {8, 7, true, 20}, {5, 7, true, 20}, {5, 3, true, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE((int)c.source);
        g.settings.ShowWeather = c.source;
        g.weather.Code = c.before;
        // Nothing hands the results over in this test, so the flag is cleared by hand and each
        // case starts as if the last result had been taken.
        g.weather.ResultWaiting = false;
        g.content.WeatherFade = 20;
        UpdateWeather(g);
        // A value that no case expects, so a fade that was never filled in cannot pass.
        WPARAM fade = 99;
        EXPECT_EQ(ready(&fade), c.posted);
        if (c.posted) {
            EXPECT_EQ(fade, c.fade);
        }
        // The fade travels in the message; the shown value may not change until the hand-over puts
        // it in place together with the new images.
        EXPECT_EQ(g.content.WeatherFade.load(), 20);
    }
    // No weather: the block hides, nothing is posted.
    WriteUserWeather(u"X|0|0|0");
    // Code 0 has no picture to hand over, so the fade itself is set to 0 at once, which the check
    // below reads without any message.
    g.settings.ShowWeather = 5;
    g.weather.ResultWaiting = false;
    UpdateWeather(g);
    WPARAM fade = 0;
    EXPECT_FALSE(ready(&fade));
    EXPECT_EQ(g.content.WeatherFade.load(), 0);
    DestroyWindow(g.LockWindow);
}

TEST_F(Weather, TheHandOverMovesImagesWithTheirPositions) {
    LockGlobals& g = Begin();
    g.layout.BottomBarY = 700;
    WriteUserWeather(u"W|3|20|12");
    g.settings.ShowWeather = 5;
    ReadUserWeather(g);
    // Sizes and positions are noted now because the hand-over empties the pending images they come
    // from.
    const LONG icon_h = g.weather.PendingIcon.height, text_w = g.weather.PendingText.width;
    const LONG icon_x = g.weather.PendingIconX, text_x = g.weather.PendingTextX;
    WeatherHandOver(g, 12);
    EXPECT_EQ(g.content.WeatherFade.load(), 12);
    EXPECT_EQ(g.gfx.WeatherTextImage.width, text_w);
    EXPECT_EQ(g.layout.WeatherIconX, icon_x);
    EXPECT_EQ(g.layout.WeatherTextX, text_x);
    // The icon stands on the bottom bar: its y is the bar's 700 less its own height.
    EXPECT_EQ(g.layout.WeatherIconY, 700 - icon_h);
    EXPECT_EQ(g.weather.PendingIcon.pixels, nullptr) << "emptied for the next refresh";
    // Nothing new rendered: the shown images stay.
    WeatherHandOver(g, 32);
    EXPECT_EQ(g.gfx.WeatherTextImage.width, text_w);
    g.settings.ShowWeather = WeatherSourceSpb;
    // Even with nothing pending the positions are worked out again for the shown icon, and with
    // this source it stands one pixel higher.
    WeatherHandOver(g, 32);
    EXPECT_EQ(g.layout.WeatherIconY, 700 - icon_h - 1);

    // Two texts side by side on one bottom line, as tall as the current one.
    RenderWeatherText2(g, u"71\u00B0", u"68\u00B0/50\u00B0");
    Image a, b;
    g.gfx.RenderLabelText(a, g.settings.TextFontSize, 400, g.settings.TextColour, u"71\u00B0",
                          DT_SINGLELINE, 0, 0, 0, 0);
    g.gfx.RenderLabelText(b, g.sizes.SmallTextSize, 400, g.settings.TextColour,
                          u"68\u00B0/50\u00B0", DT_SINGLELINE, 0, 0, 0, 0);
    // Widths add up, while the height is that of the larger, current text; the small text must not
    // make the image taller.
    EXPECT_EQ(g.weather.PendingText.width, a.width + b.width);
    EXPECT_EQ(g.weather.PendingText.height, a.height);
}

} // namespace

namespace {

// Shared by the worker and the test thread, hence atomic. The count is not reset, so the totals 1,
// 2 and 3 below hold only while one test uses this reader.
std::atomic<int> g_reads{0};
std::atomic<bool> g_hold{false};

void CountingReader(LockGlobals& g) {
    // Counted before the hold, so once the test sees the new number it knows that the reader is
    // inside and a refresh is under way.
    g_reads++;
    while (g_hold) // the phone's clock is frozen: no Sleep here
        std::this_thread::yield();
    SetWeatherCode(g, 7);
}

// The worker on the phone: requests while a refresh runs, and a close while a reader is
// held.
TEST_F(Weather, TheWorkerRunsOneRefreshAtATime) {
    LockGlobals& g = Begin();
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"WeatherWorker";
    RegisterClassW(&wc);
    g.LockWindow = CreateWindowExW(0, u"WeatherWorker", u"", 0, 0, 0, 1, 1, 0, 0, 0, nullptr);
    g.settings.ShowWeather = WeatherSourceUser;
    // The worker now calls this reader in place of a weather program's, which lets the test decide
    // how long a refresh lasts.
    g_weather_reader_override = CountingReader;
    g.WeatherQuitEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    g.WeatherThread = CreateThread(nullptr, 0, WeatherThreadProc, nullptr, 0, nullptr);
    // The worker's wake event must exist before the first wake is sent to it.
    ASSERT_TRUE(WaitFor([&] { return g.WeatherWakeEvent != 0; }));

    // Takes over the next result as the window does.
    auto hand_over = [&] {
        MSG m{};
        bool got = WaitFor([&] {
            return PeekMessageW(&m, g.LockWindow, WM_WeatherReady, WM_WeatherReady, PM_REMOVE) != 0;
        });
        // Handing over is part of the wait, not mere tidying: the second refresh follows only
        // after the first result was taken.
        if (got) WeatherHandOver(g, m.wParam);
        return got;
    };
    // Set before the wake, so the reader is sure to be held when the further requests arrive.
    g_hold = true;
    WakeWeatherWorker(g);
    ASSERT_TRUE(WaitFor([&] { return g_reads == 1; }));
    WakeWeatherWorker(g);     // absorbed: a refresh is under way
    RequestWeatherRefresh(g); // one more after it
    RequestWeatherRefresh(g); // still one more, not two
    g_hold = false;
    ASSERT_TRUE(hand_over());
    ASSERT_TRUE(hand_over()) << "the one more, after the result was taken";
    ASSERT_TRUE(WaitFor([&] { return !g.weather.Running; }));
    // Four calls make two reads: the first wake runs, the second is absorbed, and the two requests
    // merge into one.
    EXPECT_EQ(g_reads, 2);
    EXPECT_FALSE(g.weather.ResultWaiting);

    // A close while a reader is held: the wait ends, the late refresh posts nothing.
    g_hold = true;
    WakeWeatherWorker(g);
    ASSERT_TRUE(WaitFor([&] { return g_reads == 3; }));
    // The order makes the case: the close comes while the reader is held, and only then is it let
    // go, so its result arrives at a window that is already closing.
    StopWeather(g);
    SetEvent(g.WeatherQuitEvent);
    g_hold = false;
    // The thread must have ended before its handle, the quit event and the window go away; the 5
    // seconds keep a stuck worker from hanging the test.
    EXPECT_EQ(WaitForSingleObject(g.WeatherThread, 5000), WAIT_OBJECT_0);
    MSG m{};
    EXPECT_FALSE(PeekMessageW(&m, g.LockWindow, WM_WeatherReady, WM_WeatherReady, PM_REMOVE))
        << "a refresh of a closing window reports nothing";
    CloseHandle(g.WeatherThread);
    CloseHandle(g.WeatherQuitEvent);
    g.WeatherThread = g.WeatherQuitEvent = 0;
    // The override is global and would otherwise replace the readers in tests that run later.
    g_weather_reader_override = nullptr;
    DestroyWindow(g.LockWindow);
}

} // namespace
