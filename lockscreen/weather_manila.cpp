// The home screen's weather: its chosen cities in the registry, its forecasts in two
// SQLite databases. Every outside text is data: statements quote it with SQLite's own
// quoting, and an icon text names a file only when it is digits.
#include "common/file_kinds.h"
#include "common/helpers.h"
#include "common/log.h"
#include "common/scale.h"
#include "registry/registry.h"
#include "sql_helper.h"
#include "time/time.h"
#include "weather.h"
#include "weather_text.h"

#include <algorithm>

namespace {

// Used by CityId alone, to turn a city code into the id under which the forecast tables file their
// rows.
const LPCWSTR kCityDatabase = u"\\Windows\\2330fc3c_manila";
const LPCWSTR kForecastDatabase = u"\\Application Data\\HTC\\databases\\forecast_cache.db";
// In the order of SYSTEMTIME's wDayOfWeek (Sunday is 0), so that number indexes the table
// directly. The names are compared with the dayOfWeek column and must stay in English whatever the
// device's language.
const char16_t* const kDays[7] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                  u"Thursday", u"Friday", u"Saturday"};

// A statement with each argument quoted as an SQL literal (SQLite's %Q), or empty.
std::u16string Quoted(const char* format, const std::u16string& a, const std::u16string& b = u"") {
    std::string x, y;
    if (!WideToUtf8(a, &x) || !WideToUtf8(b, &y)) return u"";
    // %Q adds the surrounding quotes and doubles a quote inside the text, so O'Hare becomes
    // 'O''Hare'. A format with a single %Q leaves the second argument unused. The result belongs
    // to SQLite's allocator and goes back through sqlite3_free.
    char* s = sqlite3_mprintf(format, x.c_str(), y.c_str());
    if (!s) return u"";
    std::u16string out;
    Utf8ToWide(s, &out);
    sqlite3_free(s);
    return out;
}

void LogResult(SqlHelper& sql, const char16_t* what) {
    WriteLog(u"%s %d %d", what, GetSqlColumnCount(sql), GetSqlRowCount(sql));
}

// Must hold before a cell is read; the callers here then take row 1, with columns counted from 0.
bool HasRows(const SqlHelper& sql) {
    return GetSqlColumnCount(sql) > 0 && GetSqlRowCount(sql) > 0;
}

// The city's id in the home screen's own city table; empty when it has none.
std::u16string CityId(const std::u16string& code) {
    std::u16string id;
    SqlHelper sql;
    if (!FileExists(kCityDatabase)) return id;
    if (!OpenSqlDatabase(sql, kCityDatabase)) {
        WriteLog(u"SQL error: %s", GetSqlErrorText(sql));
        return id;
    }
    std::u16string statement = Quoted("SELECT id FROM cities WHERE accuweatherCode = %Q", code);
    WriteLog(u"%s", statement.c_str());
    // An empty statement means the quoting failed, so nothing is run and the id stays empty.
    if (!statement.empty() && QuerySql(sql, statement.c_str()) && HasRows(sql))
        id = GetSqlCellText(sql, 0, 1);
    CloseSqlDatabase(sql);
    WriteLog(u"id %s", id.c_str());
    return id;
}

} // namespace

// Goes from the registry to a city id and a temperature unit, then to the day's forecast row, and
// if wanted to the current conditions. The code starts at 0 and is set only once a complete result
// is there, so a missing value, database or row ends as "no weather".
void ReadManilaWeather(LockGlobals& g) {
    WeatherState& w = g.weather;
    int code = 0;
    std::u16string list;
    DWORD current_city = 0;
    const LPCWSTR manila = u"Software\\HTC\\Manila";
    if (WeatherRegText(HKEY_CURRENT_USER, manila, u"Weather.CityList", 259, &list) &&
        WeatherRegNumber(HKEY_CURRENT_USER, manila, u"Weather.CurrentCity", &current_city)) {
        DWORD fahrenheit = 0, celsius = 0;
        bool show_f = false;
        // The Fahrenheit value decides when it can be read; the Celsius value is asked only after
        // that fails, with 0 meaning Fahrenheit. With neither, Celsius is shown.
        if (WeatherRegNumber(HKEY_CURRENT_USER, manila, u"Weather.Fahrenheit", &fahrenheit))
            show_f = fahrenheit != 0;
        else if (WeatherRegNumber(HKEY_CURRENT_USER, manila, u"Weather.Celsius", &celsius))
            show_f = celsius == 0;
        std::u16string id;
        const char* points = "forecastPoints";
        const char* forecasts = "forecasts";
        // City 0 is not looked up in the list: it has the fixed id "0" and its own pair of tables.
        if (current_city != 0) {
            std::u16string city = GetListItem(list, (int)current_city);
            WriteLog(u"City Code: %s", city.c_str());
            id = CityId(city);
        } else {
            id = u"0";
            points = "forecastPoints_HWC";
            forecasts = "forecasts_HWC";
        }
        WriteLog(u"CityID %s", id.c_str());
        SqlHelper sql;
        // The empty branches are deliberate exits that leave the code at 0. Stopping is tested
        // first, so a closing window does not wait for the database to be opened.
        if (WeatherStopping(g)) {
        } else if (!FileExists(kForecastDatabase)) {
        } else if (!OpenSqlDatabase(sql, kForecastDatabase)) {
            WriteLog(u"SQL error: %s", GetSqlErrorText(sql));
        } else {
            QuerySql(sql, u"PRAGMA locking_mode = NORMAL;");
            LogResult(sql, u"QResult");
            QuerySql(sql, u"PRAGMA locking_mode;");
            LogResult(sql, u"QResult");
            if (HasRows(sql)) WriteLog(u"QResult %s", GetSqlCellText(sql, 0, 1));
            SYSTEMTIME st{};
            GetLocalTime(&st);
            // Only fixed words are joined here; the id and the day stay as %Q for Quoted to fill.
            // The column order icon, high, low is what the cell numbers 0, 1 and 2 below rely on.
            const std::string select = std::string("SELECT conditionIcon, ") +
                                       (show_f ? "highF, lowF" : "highC, lowC") + " FROM " +
                                       points + " WHERE cityId = %Q AND dayOfWeek = %Q";
            std::u16string statement = Quoted(select.c_str(), id, kDays[st.wDayOfWeek % 7]);
            WriteLog(u"%s", statement.c_str());
            QuerySql(sql, statement.c_str());
            LogResult(sql, u"QResult");
            // Without a row for today the next day's forecast is taken; the remainder wraps
            // Saturday (6) to Sunday (0).
            if (!HasRows(sql)) {
                statement = Quoted(select.c_str(), id, kDays[(st.wDayOfWeek + 1) % 7]);
                QuerySql(sql, statement.c_str());
                LogResult(sql, u"2nd QResult");
            }
            if (HasRows(sql)) {
                std::u16string icon = GetSqlCellText(sql, 0, 1);
                std::u16string high = GetSqlCellText(sql, 1, 1);
                std::u16string low = GetSqlCellText(sql, 2, 1);
                WriteLog(u"Forecast: %s, %s, %s", icon.c_str(), high.c_str(), low.c_str());
                std::u16string pair = high + u"\u00B0/" + low + u"\u00B0";
                bool ok = true;
                if (!g.settings.CurrentWeather) {
                    RenderWeatherText(g, pair.c_str());
                } else {
                    const std::string now =
                        std::string("SELECT currentConditionIcon, ") +
                        (show_f ? "currentTemperatureF" : "currentTemperatureC") + " FROM " +
                        forecasts + " WHERE cityId = %Q";
                    // This query replaces the result held in sql, which is why the forecast cells
                    // were copied into strings first. If it finds no row, neither image is
                    // rendered and the code stays 0.
                    statement = Quoted(now.c_str(), id);
                    WriteLog(u"%s", statement.c_str());
                    QuerySql(sql, statement.c_str());
                    LogResult(sql, u"QResult");
                    ok = HasRows(sql);
                    if (ok) {
                        icon = GetSqlCellText(sql, 0, 1);
                        std::u16string temperature = GetSqlCellText(sql, 1, 1);
                        WriteLog(u"Current: %s, %s", icon.c_str(), temperature.c_str());
                        RenderWeatherText2(g, (temperature + u"\u00B0").c_str(), pair.c_str());
                    }
                }
                if (ok) {
                    code = WeatherInt(icon);
                    // Emptied first, so an icon text that is not a number leaves no pending icon
                    // and the hand-over keeps the one on show.
                    ResetImage(w.PendingIcon, FALSE);
                    if (IsIconNumber(icon, 3)) {
                        // One digit is padded to two: "7" gives HH_WEATHER_07.png, "12" gives
                        // HH_WEATHER_12.png.
                        std::u16string name =
                            (icon.size() == 1 ? u"HH_WEATHER_0" : u"HH_WEATHER_") + icon + u".png";
                        LoadWeatherIcon(g, name.c_str());
                    }
                    // WeatherHandOver also uses this x for the height: it subtracts twice the
                    // value, so -1 puts the icon 2 pixels lower.
                    w.PendingIconX = ScaleForDpi(-1);
                    LONG iw = w.PendingIcon.pixels ? w.PendingIcon.width : 0;
                    LONG tw = w.PendingText.pixels ? w.PendingText.width : 0;
                    // Centres the text on the icon, but not left of the screen edge: with x -1,
                    // widths 60 and 40 give 9, while 60 and 70 give -6 and so 0.
                    w.PendingTextX = std::max<LONG>(0, (iw - tw) / 2 + w.PendingIconX);
                }
            }
            CloseSqlDatabase(sql);
        }
    }
    WriteLog(u"SQL End");
    SetWeatherCode(g, code);
}
