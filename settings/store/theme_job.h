// The theme job's state that the save and load workers write while the interface thread
// reads it: whole values, so each is an atomic of its own.
#pragma once

#include "theme_reg_text.h"

#include "base/types.h"

#include <atomic>

enum ThemeJobStateCode : BYTE {
    ThemeIdle = 0,
    ThemeSaving = 1,
    ThemeLoading = 2,
    ThemeMissingFile = 3,
};

struct ThemeJob {
    std::atomic<BYTE> ThemeJobState{ThemeIdle};
    std::atomic<double> ThemeProgress{0.0};
    std::atomic<BYTE> SaveFailed{0};
    std::atomic<BYTE> LoadFailed{0};
    // The two workers, each with its start and quit events (0 while not made).
    HANDLE SaveStartEvent = 0, SaveQuitEvent = 0, SaveThread = 0;
    HANDLE LoadStartEvent = 0, LoadQuitEvent = 0, LoadThread = 0;
    // Written by the requester before it signals, read by the job: the package to load,
    // and the settings the save packs (taken on the interface thread).
    WCHAR ThemePath[MAX_PATH] = {};
    ThemeRegValues SaveValues{};
};

extern ThemeJob g_theme_job;

void ResetThemeJob(ThemeJob& job);
