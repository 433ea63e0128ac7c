// The weather worker's own state: what a refresh produces before the interface thread
// takes it, and the flags between the two threads. The shown images and positions are
// the graphics' and the layout's; only the interface thread touches those.
#pragma once

#include "common/image.h"

#include <atomic>

enum WeatherSource : BYTE {
    WeatherSourceNone = 0,
    WeatherSourceSpb = 1,
    WeatherSourceWeatherPanel = 2,
    WeatherSourcePocketWeather = 3,
    WeatherSourceHtcHome = 4,
    WeatherSourceUser = 5,
    WeatherSourceManila2D = 6,
    WeatherSourceManila = 7,
    WeatherSourceEmpty = 8,
};

struct WeatherState {
    // Written by the refresh; taken over at WM_WeatherReady with the positions that belong
    // to them, so a frame never draws an old icon at a new place.
    Image PendingIcon, PendingText;
    LONG PendingIconX = 0, PendingTextX = 0;
    // The strip of icons is cut on the refresh's thread, in an image of its own.
    Image Scratch;
    // The code the last refresh read; 0: no weather.
    std::atomic<int> Code{0};
    // A refresh is running; one more is asked for after it.
    std::atomic<bool> Running{false};
    std::atomic<bool> RunAgain{false};
    // A result waits for the interface thread: no new one is started over it.
    std::atomic<bool> ResultWaiting{false};
    // The window is closing: a refresh still running does nothing more.
    std::atomic<bool> Stop{false};
};
