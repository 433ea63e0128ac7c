/*
 * Lays down registry values, a text file and SQLite databases in the shape each weather program
 * uses. The helpers at the top write one value, build a name or quote a string, and each public
 * function puts them together into one program's tree. Registry writes reach the phone the process
 * is pointed at, while files and databases go under the folder of the TestPhone passed in, so both
 * must be the same phone. Values are added or overwritten and nothing is cleared first, so
 * repeated calls on one phone build on each other.
 */
#include "weather_fixtures.h"

#include "registry/registry.h"
#include "registry/state.h"

#include <filesystem>
#include <fstream>
#include <sqlite3.h>

namespace {

void Text(HKEY root, const std::u16string& key, LPCWSTR name, const std::u16string& value) {
    RegistrySetString(root, key.c_str(), name, value.c_str());
}

void Number(HKEY root, const std::u16string& key, LPCWSTR name, uint32_t value) {
    RegistrySetDWORD(root, key.c_str(), name, value);
}

// Decimal digits are ASCII, so widening them one by one is exact: 12 becomes u"12".
std::u16string N(unsigned n) {
    std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

// Keys are numbered from 0 in list order, so the first day lands in base\Forecast0. A shorter list
// on a second call leaves the higher-numbered keys of the first in place.
void WriteHtcDays(const std::u16string& base, const std::vector<HtcForecastDay>& days) {
    for (size_t n = 0; n < days.size(); n++) {
        std::u16string key = base + u"\\Forecast" + N((unsigned)n);
        Text(HKEY_LOCAL_MACHINE, key, u"DayCode", days[n].day_code);
        Text(HKEY_LOCAL_MACHINE, key, u"Icon", days[n].icon);
        Text(HKEY_LOCAL_MACHINE, key, u"HighTemp", days[n].high);
        Text(HKEY_LOCAL_MACHINE, key, u"LowTemp", days[n].low);
    }
}

// The phone's root is the folder "fs" inside the phone's own folder. rel takes forward slashes and
// no leading one.
std::string Host(const TestPhone& phone, const std::string& rel) {
    return phone.folder + "/fs/" + rel;
}

void Exec(sqlite3* db, const std::string& sql) {
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
}

// Makes a quoted SQL literal: %Q adds the outer quotes and doubles the inner ones, so O'Hara
// becomes 'O''Hara'. SQLite allocates the buffer, so the text is copied out before sqlite3_free.
std::string Q(const std::string& s) {
    char* q = sqlite3_mprintf("%Q", s.c_str());
    std::string out = q;
    sqlite3_free(q);
    return out;
}

} // namespace

void WriteUserWeather(const std::u16string& value) {
    Text(HKEY_CURRENT_USER, u"Software\\Kestrin\\Veyra", u"UserWeather", value);
}

void WriteManila2DWeather(uint32_t celsius, uint32_t country,
                          const std::vector<HtcForecastDay>& days) {
    const std::u16string root = u"Software\\HTC\\Manila2D\\Weather";
    Number(HKEY_LOCAL_MACHINE, root + u"\\Settings", u"Celsius", celsius);
    Number(HKEY_LOCAL_MACHINE, root + u"\\Settings", u"CurrentCountryIndex", country);
    // The days sit under a key named by the same number as CurrentCountryIndex, which is how the
    // two are tied together: country 3 gives Weather\3\Forecast0.
    WriteHtcDays(root + u"\\" + N(country), days);
}

void WriteHtcHomeWeather(uint32_t celsius, const std::vector<HtcForecastDay>& days) {
    const std::u16string root = u"Software\\HTC\\HTCHome\\Weather";
    Number(HKEY_LOCAL_MACHINE, root + u"\\Settings", u"Celsius", celsius);
    // Unlike the 2D layout there is no country level, so Forecast0 comes directly under Weather.
    WriteHtcDays(root, days);
}

void WritePocketWeather(uint32_t units, uint32_t home_city, const std::u16string& city_code,
                        const std::vector<std::pair<std::u16string, std::u16string>>& days) {
    const std::u16string root = u"Software\\SBSH\\PocketWeather";
    Number(HKEY_CURRENT_USER, root, u"TemperatureUnits", units);
    Number(HKEY_CURRENT_USER, root, u"HomeCity", home_city);
    // HomeCity counts from 0 but the CityCode names count from 1, so home city 0 goes with
    // CityCode1. The code stored there is also the name of the key that holds the days.
    Text(HKEY_CURRENT_USER, root, (u"CityCode" + N(home_city + 1)).c_str(), city_code);
    for (const auto& d : days)
        Text(HKEY_CURRENT_USER, root + u"\\" + city_code, d.first.c_str(), d.second);
}

void WriteWeatherPanel(const TestPhone& phone,
                       const std::vector<std::pair<std::u16string, uint32_t>>& cities,
                       uint32_t options, uint32_t custom_conversions,
                       const std::string& forecast_file) {
    const std::u16string root = u"Software\\MarsWare\\WeatherPanel";
    for (const auto& c : cities)
        Number(HKEY_CURRENT_USER, root + u"\\Cities\\" + c.first, u"order", c.second);
    Text(HKEY_CURRENT_USER, root, u"ProgramPath", u"\\Program Files\\WeatherPanel");
    Number(HKEY_CURRENT_USER, root, u"options", options);
    Number(HKEY_CURRENT_USER, root, u"customConversions", custom_conversions);
    // An ofstream creates a file but not its folders, so they are made before the loop below.
    std::filesystem::create_directories(Host(phone, "Program Files/WeatherPanel/data"));
    // Only a city with order 0 gets a forecast file; without one, the data folder stays empty.
    for (const auto& c : cities)
        if (c.second == 0) {
            // Each UTF-16 unit is cut to one byte for the file name, so a city that gets a file
            // needs an ASCII name.
            std::string name(c.first.begin(), c.first.end());
            std::ofstream(Host(phone, "Program Files/WeatherPanel/data/" + name + "-forecast"),
                          std::ios::binary)
                << forecast_file;
        }
}

void WriteSpbWeather(uint32_t views_options, uint32_t units, uint32_t city_id,
                     const std::vector<std::u16string>& days) {
    // This root already ends in a backslash, so the subkeys below are appended without one.
    const std::u16string root = u"Software\\Spb Software House\\Spb Weather\\Settings\\";
    Number(HKEY_CURRENT_USER, root, u"Views Options", views_options);
    Number(HKEY_CURRENT_USER, root, u"Units", units);
    // Bits 8 to 11 of the view options pick the client: 0x0300 gives client 3. The value 15 is not
    // used as a key name and falls back to client 0.
    unsigned client = (views_options >> 8) & 15;
    if (client == 15) client = 0;
    Number(HKEY_CURRENT_USER, root + u"Clients\\Spb Weather\\" + N(client), u"City ID", city_id);
    // The same id goes into the client's key and into city slot 3, which links the client to the
    // slot with the days.
    Number(HKEY_CURRENT_USER, root + u"Cities\\3", u"ID", city_id);
    for (size_t d = 0; d < days.size(); d++)
        Text(HKEY_CURRENT_USER, root + u"Cities\\3", (u"Day" + N((unsigned)d)).c_str(), days[d]);
}

std::string ManilaCityDatabase(const TestPhone& phone) {
    return Host(phone, "Windows/2330fc3c_manila");
}

std::string ManilaForecastDatabase(const TestPhone& phone) {
    return Host(phone, "Application Data/HTC/databases/forecast_cache.db");
}

void WriteManilaWeather(const TestPhone& phone, const std::u16string& city_list,
                        uint32_t current_city, int fahrenheit,
                        const std::vector<ManilaCity>& cities,
                        const std::vector<ManilaPoint>& points,
                        const std::vector<ManilaCurrent>& current) {
    const std::u16string key = u"Software\\HTC\\Manila";
    Text(HKEY_CURRENT_USER, key, u"Weather.CityList", city_list);
    Number(HKEY_CURRENT_USER, key, u"Weather.CurrentCity", current_city);
    // A negative value leaves Weather.Fahrenheit unwritten, so a test can have a phone where the
    // setting is absent.
    if (fahrenheit >= 0)
        Number(HKEY_CURRENT_USER, key, u"Weather.Fahrenheit", (uint32_t)fahrenheit);
    std::filesystem::create_directories(Host(phone, "Windows"));
    // sqlite3_open creates a missing database file but not a missing folder.
    std::filesystem::create_directories(Host(phone, "Application Data/HTC/databases"));
    sqlite3* db = nullptr;
    sqlite3_open(ManilaCityDatabase(phone).c_str(), &db);
    // IF NOT EXISTS lets a second call open the same database and add its rows to those already
    // there.
    Exec(db, "CREATE TABLE IF NOT EXISTS cities(id TEXT, accuweatherCode TEXT)");
    for (const ManilaCity& c : cities)
        Exec(db, "INSERT INTO cities VALUES(" + Q(c.id) + ", " + Q(c.code) + ")");
    // The handle is reused for the second database, so the first has to be closed before the next
    // open overwrites it.
    sqlite3_close(db);
    sqlite3_open(ManilaForecastDatabase(phone).c_str(), &db);
    // Both table pairs are created even when no row goes into them, so a query on either finds a
    // table, if an empty one.
    for (const char* suffix : {"", "_HWC"}) {
        std::string s = suffix;
        Exec(db, "CREATE TABLE IF NOT EXISTS forecastPoints" + s +
                     "(cityId TEXT, dayOfWeek TEXT, conditionIcon TEXT, highF TEXT, lowF TEXT, "
                     "highC TEXT, lowC TEXT)");
        Exec(db, "CREATE TABLE IF NOT EXISTS forecasts" + s +
                     "(cityId TEXT, currentConditionIcon TEXT, currentTemperatureF TEXT, "
                     "currentTemperatureC TEXT)");
    }
    for (const ManilaPoint& p : points) {
        // The city id alone picks the table: "0" goes to the _HWC one and other ids to the plain
        // one. The current conditions below are split the same way.
        std::string table = p.city_id == "0" ? "forecastPoints_HWC" : "forecastPoints";
        Exec(db, "INSERT INTO " + table + " VALUES(" + Q(p.city_id) + ", " + Q(p.day) + ", " +
                     Q(p.icon) + ", " + Q(p.high_f) + ", " + Q(p.low_f) + ", " + Q(p.high_c) +
                     ", " + Q(p.low_c) + ")");
    }
    for (const ManilaCurrent& c : current) {
        std::string table = c.city_id == "0" ? "forecasts_HWC" : "forecasts";
        Exec(db, "INSERT INTO " + table + " VALUES(" + Q(c.city_id) + ", " + Q(c.icon) + ", " +
                     Q(c.temperature_f) + ", " + Q(c.temperature_c) + ")");
    }
    sqlite3_close(db);
}
