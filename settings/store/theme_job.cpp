/*
 * Holds the job state that the workers and the interface share, and resets it, forgetting handles
 * without closing them.
 */
#include "theme_job.h"

ThemeJob g_theme_job;

void ResetThemeJob(ThemeJob& job) {
    job.ThemeJobState = ThemeIdle;
    job.ThemeProgress = 0.0;
    job.SaveFailed = 0;
    job.LoadFailed = 0;
    job.SaveStartEvent = job.SaveQuitEvent = job.SaveThread = 0;
    job.LoadStartEvent = job.LoadQuitEvent = job.LoadThread = 0;
    job.ThemePath[0] = 0;
    job.SaveValues = ThemeRegValues{};
}
