// The weather other programs leave in the registry or in a file, read (never written) and
// turned into the pending icon and text by the one contract of every reader: the icon, the
// text, their positions, and last the code (0: no weather; unchanged: nothing new).
#include "common/helpers.h"
#include "common/log.h"
#include "common/scale.h"
#include "file/crt_file.h"
#include "registry/registry.h"
#include "text/wcase.h"
#include "text/wprintf.h"
#include "text/wstring.h"
#include "weather.h"
#include "weather_text.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

const LONG kNoWidth = 0;

// An image without pixels counts as 0 wide, so a picture that was not rendered cannot shift the
// centring with an old width.
LONG W(const Image& i) {
    return i.pixels ? i.width : kNoWidth;
}

// Empty fields are kept, so positions stay fixed: "C||x" gives "C", "" and "x". Text without a bar
// comes back as one part.
std::vector<std::u16string> Split(const std::u16string& s, char16_t bar) {
    std::vector<std::u16string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = s.find(bar, start);
        parts.push_back(
            s.substr(start, at == std::u16string::npos ? std::u16string::npos : at - start));
        if (at == std::u16string::npos) return parts;
        start = at + 1;
    }
}

// A field past the end reads as empty text, which lets the readers ask for fixed positions in a
// record that is too short.
std::u16string Field(const std::vector<std::u16string>& f, size_t i) {
    return i < f.size() ? f[i] : std::u16string();
}

// Icon and text of the WeatherPanel/PocketWeather/UserWeather kind: "N.png", centred in
// a 50-point column.
void PlaceCentred(LockGlobals& g, bool limit_text) {
    WeatherState& w = g.weather;
    // Both images must be rendered before this, as their widths decide the positions. With a
    // column of 50 pixels, a 30-pixel icon lands at 10 and a 64-pixel text at -7, which limit_text
    // raises to 0.
    w.PendingIconX = (ScaleForDpi(50) - W(w.PendingIcon)) / 2;
    w.PendingTextX = (ScaleForDpi(50) - W(w.PendingText)) / 2;
    if (limit_text && w.PendingTextX < 0) w.PendingTextX = 0;
}

bool LoadNumberedIcon(LockGlobals& g, int code) {
    WCHAR name[32];
    _snwprintf(name, 32, u"%d.png", code);
    return LoadWeatherIcon(g, name);
}

// The HTC kind: "HH_WEATHER_<icon>.png" at x 0, the text centred under it.
void RenderHtc(LockGlobals& g, const std::u16string& icon, int high, int low) {
    WeatherState& w = g.weather;
    RenderWeatherText(g, DegreesPair(high, low).c_str());
    ResetImage(w.PendingIcon, FALSE);
    // The icon text comes from the registry and goes into a file name, so it is used only if it
    // passes as a number. Unlike in ReadManilaWeather, a single digit is not padded.
    if (IsIconNumber(icon, 2)) {
        std::u16string name = u"HH_WEATHER_" + icon + u".png";
        LoadWeatherIcon(g, name.c_str());
    }
    w.PendingIconX = 0;
    w.PendingTextX = std::max<LONG>(0, (W(w.PendingIcon) - W(w.PendingText)) / 2);
}

// Looks through five forecast slots for the one whose day is today. The format must agree with
// with_country: it takes the country and the slot number when that is true, and the slot number
// alone otherwise.
void ReadHtc(LockGlobals& g, LPCWSTR settings_key, const std::u16string& forecast_format,
             bool with_country) {
    if (!WeatherKeyExists(HKEY_LOCAL_MACHINE, settings_key)) return;
    DWORD celsius = 0, country = 0;
    WeatherRegNumber(HKEY_LOCAL_MACHINE, settings_key, u"Celsius", &celsius);
    if (with_country)
        WeatherRegNumber(HKEY_LOCAL_MACHINE, settings_key, u"CurrentCountryIndex", &country);
    const std::u16string today = TodayText(u"ddd", 1033);
    WriteLog(u"HTC %s", today.c_str());
    for (int n = 0; n <= 4; n++) {
        WCHAR key[MAX_PATH];
        if (with_country)
            _snwprintf(key, MAX_PATH, forecast_format.c_str(), (int)country, n);
        else
            _snwprintf(key, MAX_PATH, forecast_format.c_str(), n);
        // Formatting that fills the buffer may leave out the closing zero, so the last place is
        // set by hand.
        key[MAX_PATH - 1] = 0;
        // A missing slot ends the search with the code untouched, unlike the 0 set after five
        // slots that are all for other days.
        if (!WeatherKeyExists(HKEY_LOCAL_MACHINE, key)) return; // nothing changed
        std::u16string day;
        if (!WeatherRegText(HKEY_LOCAL_MACHINE, key, u"DayCode", 9, &day) ||
            _wcsicmp(day.c_str(), today.c_str()) != 0)
            continue;
        std::u16string icon, high, low;
        WeatherRegText(HKEY_LOCAL_MACHINE, key, u"Icon", 5, &icon);
        WeatherRegText(HKEY_LOCAL_MACHINE, key, u"HighTemp", 259, &high);
        WeatherRegText(HKEY_LOCAL_MACHINE, key, u"LowTemp", 259, &low);
        int hi = WeatherInt(high), lo = WeatherInt(low);
        // The stored temperatures are in Fahrenheit; the value 1 asks for Celsius, and otherwise
        // they are shown as stored.
        if (celsius == 1) {
            hi = FahrenheitToCelsius(hi);
            lo = FahrenheitToCelsius(lo);
        }
        RenderHtc(g, icon, hi, lo);
        SetWeatherCode(g, WeatherInt(icon));
        return;
    }
    SetWeatherCode(g, 0);
}

// Lines of an 8-bit text file without their CR and LF.
bool ReadLines(LPCWSTR path, std::vector<std::string>* lines) {
    // Binary mode hands over CR and LF as they are, and the loop strips them itself.
    FILE* f = _wfopen(path, u"rb");
    if (!f) return false;
    std::string line;
    int c;
    while ((c = fgetc(f)) != EOF) {
        if (c == '\n') {
            // Empty lines are kept as entries, because ReadWeatherPanel finds its values by line
            // number.
            lines->push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += (char)c;
        }
        if (lines->size() > 100000) break; // a forecast file is a few hundred lines
    }
    // A last line without a line end still counts.
    if (!line.empty()) lines->push_back(line);
    fclose(f);
    return true;
}

int LineInt(const std::string& s) {
    // Widens byte by byte without a code page, which is enough for lines that hold numbers.
    return WeatherInt(std::u16string(s.begin(), s.end()));
}

// Accepts a name that can only be one part of a path: "New York" passes, while an empty name or
// one with a slash, a backslash or ".." does not.
bool SafeName(const std::u16string& name) {
    return !name.empty() && name.find(u'\\') == std::u16string::npos &&
           name.find(u'/') == std::u16string::npos && name.find(u"..") == std::u16string::npos;
}

} // namespace

// The first character of the value picks the form of the record, and its fields are split at the
// bars. If the value cannot be read, the reader leaves without setting a code, so the old one
// stands.
void ReadUserWeather(LockGlobals& g) {
    std::u16string value;
    if (!WeatherRegText(HKEY_CURRENT_USER, u"Software\\Kestrin\\Veyra", u"UserWeather", 259,
                        &value))
        return;
    WeatherState& w = g.weather;
    std::vector<std::u16string> f = Split(value, u'|');
    const char16_t form = value.empty() ? 0 : value[0];
    const int number = WeatherInt(Field(f, 1));
    const int a = WeatherInt(Field(f, 2)), b = WeatherInt(Field(f, 3));
    // Stays in force for an unknown form too: no image is rendered, yet field 1 is still reported
    // as the code.
    int code = number;
    if (form == u'C') {
        LoadNumberedIcon(g, number);
        // The text is everything after the second bar, further bars included: "C|3|Rain|12" loads
        // 3.png and shows "Rain|12". With fewer than two bars the text is empty.
        size_t first = value.find(u'|');
        size_t second = first == std::u16string::npos ? first : value.find(u'|', first + 1);
        std::u16string text = second == std::u16string::npos ? u"" : value.substr(second + 1);
        RenderWeatherText(g, text.c_str());
        PlaceCentred(g, true);
    } else if (form == u'W' || form == u'P') {
        // Here the mapped number is both the icon's file name and the reported code. The mask
        // limits the input to 0-255, so 258 is mapped as 2.
        code = MapWeatherIcon(number & 0xFF);
        LoadNumberedIcon(g, code);
        RenderWeatherText(g, DegreesPair(a, b).c_str());
        PlaceCentred(g, true);
    } else if (form == u'S') {
        // This form names a strip cell directly, without mapping. A number outside the strip
        // leaves no pending icon but is still reported as the code.
        CutWeatherStripCell(g, number);
        w.PendingIconX = ScaleForDpi(6);
        RenderWeatherText(g, DegreesPair(a, b).c_str());
        w.PendingTextX = std::max<LONG>(0, (ScaleForDpi(44) - W(w.PendingText)) / 2);
    }
    SetWeatherCode(g, code);
}

void ReadManila2DWeather(LockGlobals& g) {
    // The format takes the country index first and the forecast slot second, the order in which
    // ReadHtc passes them.
    ReadHtc(g, u"Software\\HTC\\Manila2D\\Weather\\Settings",
            u"Software\\HTC\\Manila2D\\Weather\\%d\\Forecast%d", true);
}

void ReadHtcHomeWeather(LockGlobals& g) {
    ReadHtc(g, u"Software\\HTC\\HTCHome\\Weather\\Settings",
            u"Software\\HTC\\HTCHome\\Weather\\Forecast%d", false);
}

// Finds the home city's key, then the value in it that carries today's date, and splits that into
// fields. A missing key or city leaves the code as it was; a city without a value for today sets
// it to 0.
void ReadPocketWeather(LockGlobals& g) {
    const LPCWSTR root = u"Software\\SBSH\\PocketWeather";
    if (!WeatherKeyExists(HKEY_CURRENT_USER, root)) return;
    DWORD units = 0, home = 0;
    WeatherRegNumber(HKEY_CURRENT_USER, root, u"TemperatureUnits", &units);
    WeatherRegNumber(HKEY_CURRENT_USER, root, u"HomeCity", &home);
    WCHAR name[32];
    // HomeCity counts from 0 and the value names from 1, so 0 reads CityCode1.
    _snwprintf(name, 32, u"CityCode%d", (int)home + 1);
    std::u16string city;
    WeatherRegText(HKEY_CURRENT_USER, root, name, 29, &city);
    std::u16string city_key = std::u16string(root) + u"\\" + city;
    // The empty name needs its own test, since the path would then be just the root key with a
    // backslash after it.
    if (city.empty() || !WeatherKeyExists(HKEY_CURRENT_USER, city_key.c_str())) return;
    // The closing bar is part of the searched text, so the date must be directly followed by a
    // field separator.
    const std::u16string today = TodayText(u"yyyy/MM/dd|");
    std::u16string found;
    // Stops at the first match; as the loop tests found, the searches after a hit do nothing.
    auto search = [&](LPCWSTR format, int from, int to) {
        for (int n = from; n <= to && found.empty(); n++) {
            WCHAR value_name[16];
            _snwprintf(value_name, 16, format, n);
            std::u16string day;
            if (WeatherRegText(HKEY_CURRENT_USER, city_key.c_str(), value_name, 259, &day) &&
                !today.empty() && day.find(today) != std::u16string::npos)
                found = day;
        }
    };
    // Together the three calls try the zero-padded names WD001 to WD099 first, then the plain ones
    // WD1 to WD100.
    search(u"WD00%d", 1, 9);
    search(u"WD0%d", 10, 99);
    search(u"WD%d", 1, 100);
    if (found.empty()) {
        SetWeatherCode(g, 0);
        return;
    }
    std::vector<std::u16string> f = Split(found, u'|');
    const double t1 = WeatherReal(Field(f, 1)), t2 = WeatherReal(Field(f, 2));
    const bool fahrenheit = (units & 0xFF) != 0;
    // The values are stored in Celsius and converted only if the low byte of the units is not
    // zero.
    auto shown = [&](double t) { return fahrenheit ? CelsiusToFahrenheit(t) : (int)(t + 0.5); };
    const int code = MapWeatherIcon(WeatherInt(Field(f, 8)) & 0xFF);
    RenderWeatherText(g, DegreesPair(shown(t1), shown(t2)).c_str());
    LoadNumberedIcon(g, code);
    // The text is not held at 0 here: one wider than the column gets a negative x and sticks out
    // evenly on both sides.
    PlaceCentred(g, false);
    SetWeatherCode(g, code);
}

// Picks a city from the registry, then reads its forecast file, where the record for today gives
// the temperatures and the condition. No city leaves the code unchanged; a file or record that
// cannot be used sets it to 0.
void ReadWeatherPanel(LockGlobals& g) {
    const LPCWSTR cities = u"Software\\MarsWare\\WeatherPanel\\Cities";
    HKEY key = 0;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, cities, 0, 0, &key) != ERROR_SUCCESS) return;
    std::u16string chosen;
    for (DWORD i = 0; i <= 10; i++) {
        WCHAR name[MAX_PATH + 1];
        // RegEnumKeyExW overwrites the size with the length of the name, so it has to be set again
        // for every key.
        DWORD size = MAX_PATH + 1;
        if (RegEnumKeyExW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        std::u16string sub = std::u16string(cities) + u"\\" + name;
        DWORD order = 0;
        WeatherRegNumber(HKEY_CURRENT_USER, sub.c_str(), u"order", &order);
        // The first city with order 0 wins; failing that, the eleventh key (i 10) is taken. If the
        // keys run out before either, nothing is chosen.
        if (order == 0 || i == 10) {
            chosen = name;
            break;
        }
    }
    RegCloseKey(key);
    if (chosen.empty()) return;
    // Dropping the time of day leaves a whole day number, which can equal the first line of a
    // record.
    const int today = (int)std::floor(LocalOleNow());
    const LPCWSTR panel = u"Software\\MarsWare\\WeatherPanel";
    std::u16string program;
    DWORD options = 0, custom = 0;
    WeatherRegText(HKEY_CURRENT_USER, panel, u"ProgramPath", 259, &program);
    WeatherRegNumber(HKEY_CURRENT_USER, panel, u"options", &options);
    WeatherRegNumber(HKEY_CURRENT_USER, panel, u"customConversions", &custom);
    // Bits 5 to 7 of the options: 0x80 gives mode 4 and so Celsius, while 0x20 gives mode 1, which
    // needs the custom value 1 as well.
    const DWORD mode = (options >> 5) & 7;
    const bool to_celsius = mode == 4 || (mode == 1 && custom == 1);
    // The city name is another program's: it must not lead the path out of its folder.
    std::vector<std::string> lines;
    std::u16string path = program + u"\\data\\" + chosen + u"-forecast";
    // The name is tested before the file is opened, so a rejected one never reaches the disk.
    if (!SafeName(chosen) || !ReadLines(path.c_str(), &lines)) {
        SetWeatherCode(g, 0);
        return;
    }
    size_t at = 0;
    for (; at < lines.size(); at += 17)
        if (LineInt(lines[at]) == today) break;
    if (at >= lines.size() || at + 5 >= lines.size()) {
        SetWeatherCode(g, 0);
        return;
    }
    int t1 = LineInt(lines[at + 1]), t2 = LineInt(lines[at + 2]);
    const int code = MapWeatherIcon(LineInt(lines[at + 5]) & 0xFF);
    auto shown = [&](int t) { return to_celsius ? FahrenheitToCelsius(t) : t; };
    WCHAR text[48];
    // -9999 marks a missing temperature, shown as a dash, such as "-/12°". It is tested on the
    // stored number, because a conversion would change it.
    if (t1 == -9999)
        _snwprintf(text, 48, u"-/%d\u00B0", shown(t2));
    else if (t2 == -9999)
        _snwprintf(text, 48, u"%d\u00B0/-", shown(t1));
    else
        _snwprintf(text, 48, u"%d\u00B0/%d\u00B0", shown(t1), shown(t2));
    text[47] = 0;
    RenderWeatherText(g, text);
    LoadNumberedIcon(g, code);
    PlaceCentred(g, false);
    SetWeatherCode(g, code);
}

// Finds the city chosen for the current client, then merges its entries for today into one high,
// one low and one condition. Without the settings key the code stays as it was; without a
// condition it becomes 0.
void ReadSpbWeather(LockGlobals& g) {
    const std::u16string settings = u"Software\\Spb Software House\\Spb Weather\\Settings\\";
    if (!WeatherKeyExists(HKEY_CURRENT_USER, settings.c_str())) return;
    DWORD views = 0, units = 0;
    WeatherRegNumber(HKEY_CURRENT_USER, settings.c_str(), u"Views Options", &views);
    WeatherRegNumber(HKEY_CURRENT_USER, settings.c_str(), u"Units", &units);
    // Bits 8 to 11 hold the client number: 0x0300 gives 3, and 15 is taken as client 0.
    DWORD client = (views >> 8) & 15;
    if (client == 15) client = 0;
    const bool fahrenheit = (units & 15) != 0;
    WeatherState& w = g.weather;
    // The limits start the wrong way round so that the first entry replaces both: a high of 12
    // beats -200 and a low of 5 beats 200.
    int condition = 0, unit = 0, high = -200, low = 200;
    WCHAR client_key[MAX_PATH];
    _snwprintf(client_key, MAX_PATH, u"%sClients\\Spb Weather\\%d", settings.c_str(), (int)client);
    DWORD city = 0;
    if (WeatherKeyExists(HKEY_CURRENT_USER, client_key) &&
        WeatherRegNumber(HKEY_CURRENT_USER, client_key, u"City ID", &city)) {
        const std::u16string today = TodayText(u"yyyyMMdd");
        for (int slot = 0; slot <= 10; slot++) {
            WCHAR slot_key[MAX_PATH];
            _snwprintf(slot_key, MAX_PATH, u"%sCities\\%d", settings.c_str(), slot);
            DWORD id = 0;
            if (!WeatherRegNumber(HKEY_CURRENT_USER, slot_key, u"ID", &id) || id != city) continue;
            // Several entries can carry today's date, so the loop runs on after a match, and a gap
            // in the numbering is skipped.
            for (int d = 0; d <= 50; d++) {
                WCHAR name[16];
                _snwprintf(name, 16, u"Day%d", d);
                std::u16string day;
                if (!WeatherRegText(HKEY_CURRENT_USER, slot_key, name, 259, &day) || day.empty())
                    continue;
                WCHAR fd[32] = {};
                GetKeyValueText(day.c_str(), u"fd=", fd);
                if (_wcsicmp(fd, today.c_str()) != 0) continue;
                high = std::max(high, GetKeyValueInt(day.c_str(), u"thi="));
                low = std::min(low, GetKeyValueInt(day.c_str(), u"tlo="));
                const int hour = GetKeyValueInt(day.c_str(), u"fhr=");
                // The first entry for today supplies the condition, and one from 12 to 17 hours
                // replaces it. With entries at 6, 13 and 16, the one at 16 stands. The unit is
                // taken from the same entry.
                if (condition == 0 || (hour >= 12 && hour <= 17)) {
                    condition = GetKeyValueInt(day.c_str(), u"sc=") & 0xFF;
                    unit = GetKeyValueInt(day.c_str(), u"un=");
                }
            }
            break;
        }
    }
    // A unit below 514 counts as Celsius and from 514 up as Fahrenheit; the values are converted
    // only when that differs from the wanted scale.
    if (fahrenheit && unit < 514) {
        high = CelsiusToFahrenheit(high);
        low = CelsiusToFahrenheit(low);
    } else if (!fahrenheit && unit > 513) {
        high = FahrenheitToCelsius(high);
        low = FahrenheitToCelsius(low);
    }
    w.PendingIconX = ScaleForDpi(6);
    // Leaving here also keeps the starting limits -200 and 200 from being shown when no entry was
    // found.
    if (condition == 0) {
        ResetImage(w.PendingText, TRUE);
        SetWeatherCode(g, 0);
        return;
    }
    RenderWeatherText(g, DegreesPair(high, low).c_str());
    // The condition is the cell number itself; above 30 no icon is cut, and the hand-over keeps
    // the one on show.
    CutWeatherStripCell(g, condition);
    w.PendingTextX = std::max<LONG>(0, (ScaleForDpi(44) - W(w.PendingText)) / 2);
    SetWeatherCode(g, condition);
}
