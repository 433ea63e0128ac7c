// What the weather programs leave on a phone, written as each of them would: their
// registry trees, the WeatherPanel forecast file and the home screen's two databases.
// The test process must be pointed at the phone (TestPhoneStart does it).
#pragma once

#include "test_phone.h"

#include <cstdint>
#include <string>
#include <vector>

void WriteUserWeather(const std::u16string& value);

struct HtcForecastDay {
    std::u16string day_code, icon, high, low;
};
// Forecast0.. of TouchFLO 2D (under its country) or of HTC Home.
void WriteManila2DWeather(uint32_t celsius, uint32_t country,
                          const std::vector<HtcForecastDay>& days);
void WriteHtcHomeWeather(uint32_t celsius, const std::vector<HtcForecastDay>& days);

// name -> value of the city's "WDnnn" values.
void WritePocketWeather(uint32_t units, uint32_t home_city, const std::u16string& city_code,
                        const std::vector<std::pair<std::u16string, std::u16string>>& days);

// The city list (name -> order), the program's folder and options, and the forecast file
// of the city shown first ("PROGRAM\data\CITY-forecast", 8-bit lines).
void WriteWeatherPanel(const TestPhone& phone,
                       const std::vector<std::pair<std::u16string, uint32_t>>& cities,
                       uint32_t options, uint32_t custom_conversions,
                       const std::string& forecast_file);

// Settings, one client and one city slot with its "DayN" values.
void WriteSpbWeather(uint32_t views_options, uint32_t units, uint32_t city_id,
                     const std::vector<std::u16string>& days);

struct ManilaCity {
    std::string code, id;
};
struct ManilaPoint {
    std::string city_id, day, icon, high_f, low_f, high_c, low_c;
};
struct ManilaCurrent {
    std::string city_id, icon, temperature_f, temperature_c;
};
// HKCU "Software\HTC\Manila" and the two databases (the _HWC tables hold the rows of
// city id "0").
void WriteManilaWeather(const TestPhone& phone, const std::u16string& city_list,
                        uint32_t current_city, int fahrenheit,
                        const std::vector<ManilaCity>& cities,
                        const std::vector<ManilaPoint>& points,
                        const std::vector<ManilaCurrent>& current);
// The host files of the two databases.
std::string ManilaCityDatabase(const TestPhone& phone);
std::string ManilaForecastDatabase(const TestPhone& phone);
