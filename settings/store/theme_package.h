// Theme packages: the check of an archive's entries, the save and load jobs on their
// worker threads, and the interface-thread steps that start, cancel and finish them.
#pragma once

#include "theme_job.h"
#include "zip_handle.h"

#include "base/types.h"

#include <string>
#include <vector>

// What a load takes from a package: "theme.reg" and pictures of gfx, or files of one of
// the package's two clock folders.
enum class ThemeEntryUse : BYTE { Skip, Folder, ThemeReg, Picture, Clock };

struct ThemeEntry {
    int index;
    std::u16string name; // as the reader reports it
    ThemeEntryUse use;
    std::u16string target; // below the staging folder: "NAME" or "CLOCK\NAME"
};

// The walk of every entry. False with the refusal in reason (as the message shows it):
// a name the reader rewrote or refused, two names alike ignoring case, an empty
// component. Clock entries are told apart later (ClassifyClockEntries).
bool WalkThemeArchive(ZipHandle* reader, std::vector<ThemeEntry>* entries, std::u16string* reason);
// Entries "gfx/FOLDER/NAME" of clock_path or clock2_path become Clock entries under the
// folder as the setting spells it; the rest of the sub-folder entries stay skipped.
void ClassifyClockEntries(std::vector<ThemeEntry>* entries, LPCWSTR clock_path,
                          LPCWSTR clock2_path);
// The first of the 44 required pictures the entries lack ("gfx/NAME"), or empty.
// Progress goes from..to over the names; stops early when LoadFailed is set.
std::u16string CheckThemeArchive(const std::vector<ThemeEntry>& entries, double from, double to);

// The milestones of a load, in order; the probe holds a job at one of them.
enum class ThemeMilestone : BYTE { Checked, Staged, Verified, MovedOld, Swapped, Imported };
const char* ThemeMilestoneName(ThemeMilestone m);
// Called by the load job at each milestone and at each change of progress or state (on
// the worker thread); null: none.
extern void (*g_theme_milestone_hook)(ThemeMilestone m);
extern void (*g_theme_progress_hook)(double progress);
extern void (*g_theme_state_hook)(BYTE state);
void SetThemeProgress(double progress);
void SetThemeState(BYTE state);

// WinMain's pair: two auto-reset events, not signalled.
bool CreateThemeEventPair(HANDLE* start, HANDLE* quit);
// The worker threads on the pairs of g_theme_job: 0, or 0x80004005 when not started.
int StartSaveThemeEvent();
int StartLoadThemeEvent();
// Signals quit and waits up to 10 s; the handle is closed and cleared. The caller sets
// the job's fail flag first, so a running job ends at its next check.
void StopThemeThread(HANDLE* thread, HANDLE quit_event);

// The jobs themselves, run by the workers (and by the benchmarks on their own thread).
void SaveThemeEvent();
void LoadThemeEvent();

// Interface thread.
// The save button: the overlay's texts, then the job's start ("Theme busy" while a job
// runs). False when no job was started.
bool RequestThemeSave();
// WM_BrowseMode from the browser: LoadTheme into ThemePath, then the load's start.
bool LoadChosenTheme();
// The page's Cancel (while saving or after a refusal; never during a load).
void CancelThemeJob();
// Timers 1036 and 1037.
void SaveThemeDone();
void LoadThemeDone();
