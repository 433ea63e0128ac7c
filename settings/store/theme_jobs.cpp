// The save and load jobs and their workers. A save writes "~theme.veyra.part" and only
// the done step puts it in place of theme.veyra; a load builds "~gfx.new" beside gfx and
// commits with two renames under the swap mutex, so a failure or a kill leaves the old
// theme or the new one, each whole (RecoverThemeSwap finishes an interrupted commit).
#include "programs.h"
#include "settings_log.h"
#include "small_routines.h"
#include "store_tasks.h"
#include "store_values.h"
#include "theme_package.h"
#include "theme_reg.h"

#include "folder_tree.h"
#include "theme_clock_folder.h"
#include "theme_files.h"
#include "theme_swap.h"
#include "zip_reader.h"
#include "zip_writer.h"

#include "common/lang.h"
#include "common/log.h"
#include "file/crt_file.h"
#include "file/files.h"
#include "file/find.h"
#include "kernel/handle.h"
#include "kernel/sync.h"
#include "kernel/thread.h"
#include "registry/state.h"
#include "text/wprintf.h"
#include "text/wstring.h"
#include "window/window.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The timers a finished job sets on the settings window, one for each kind of job.
constexpr UINT_PTR SAVE_DONE_TIMER = 1036;
constexpr UINT_PTR LOAD_DONE_TIMER = 1037;
// The longest that StopThemeThread waits for a worker to end its job.
constexpr DWORD THEME_STOP_WAIT_MS = 10000;
// The longest that a job or the save's done step waits for the swap mutex; a job that does not get
// it is refused as busy.
constexpr DWORD THEME_SWAP_WAIT_MS = 1000;

// Always written, whatever DebugOn says: the user's theme changed or did not.
void LogAlways(LPCWSTR format, ...) {
    WCHAR line[MAX_PATH];
    va_list args;
    va_start(args, format);
    _vsnwprintf(line, MAX_PATH, format, args);
    va_end(args);
    WriteSettingsLogLine(g_settings_log, line);
}

// Reads one text from lang.ini in the program folder. The file is opened and closed for each text;
// if the path does not fit or the file is missing, the call goes on with a null file and the
// fallback.
void LangText(LPCWSTR key, LPCWSTR fallback, WCHAR* out, int chars) {
    WCHAR path[MAX_PATH];
    FILE* lang = _snwprintf(path, MAX_PATH, u"%s\\lang.ini", g_store.ProgramFolder) >= 0
                     ? _wfopen(path, u"rb")
                     : nullptr;
    ReadLangString(lang, key, out, fallback, chars);
    if (lang) fclose(lang);
}

bool Path(WCHAR* out, LPCWSTR name) {
    return InstallPath(out, g_store.ProgramFolder, name);
}

void Milestone(ThemeMilestone m) {
    if (g_theme_milestone_hook) g_theme_milestone_hook(m);
}

// ---- save ----

struct SaveRun {
    // Open from the start of the packing until SaveThemeEvent closes it, also after a failure.
    ZipHandle* writer;
    // A running sum over all folders, so the step of each file adds to what the earlier ones
    // reached.
    double progress;
    std::vector<std::u16string> packed; // the top-level pictures that went in
};

// The files of gfx\<sub> a load would take: pictures at the top, anything in a clock
// folder. Progress rises evenly over every file counted.
void AddFolderToZip(SaveRun& run, LPCWSTR sub, double from, double to) {
    // A clock folder's name ends in a backslash: the path is made without it. A path that
    // does not fit packs nothing (for gfx the check of the required pictures then fails).
    WCHAR folder[MAX_PATH], pattern[MAX_PATH];
    if (_snwprintf(folder, MAX_PATH, u"%s\\gfx%s%s", g_store.ProgramFolder, sub[0] ? u"\\" : u"",
                   sub) < 0)
        return;
    size_t n = wcslen(folder);
    if (n && folder[n - 1] == u'\\') folder[n - 1] = 0;
    if (!InstallPath(pattern, folder, u"*.*")) return;
    WIN32_FIND_DATAW fd;
    // The first pass only counts, because the size of a step has to be known before the first file
    // is packed.
    int count = 0;
    HANDLE find = FindFirstFileW(pattern, &fd);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) count++;
        } while (FindNextFileW(find, &fd));
        FindClose(find);
    }
    if (count == 0) return; // nothing to divide among
    // For gfx with 178 files this is 89 / 178 = 0.5.
    double step = (to - from) / count;
    find = FindFirstFileW(pattern, &fd);
    if (find == INVALID_HANDLE_VALUE) return;
    std::u16string prefix = u"gfx\\" + std::u16string(sub);
    do {
        // In a do loop continue goes to the condition, so the search still moves on to the next
        // file.
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        std::u16string name = fd.cFileName;
        std::u16string archive = prefix + name;
        WCHAR source[MAX_PATH];
        bool top = sub[0] == 0;
        static const WCHAR* const kExtensions[] = {u".png", u".jpg", u".jpeg", u".gif", u".bmp"};
        bool picture = false;
        for (const WCHAR* ext : kExtensions) {
            size_t e = wcslen(ext);
            // The name must be longer than the extension: a file called just .png is not a
            // picture.
            if (name.size() > e && _wcsicmp(name.c_str() + name.size() - e, ext) == 0)
                picture = true;
        }
        if (top && !picture) {
            LogAlways(u"Theme: not packed %s", fd.cFileName);
        } else if (archive.size() >= MAX_PATH || !InstallPath(source, folder, fd.cFileName)) {
            LogAlways(u"Theme: not packed %s", fd.cFileName);
        } else if (ZipWriterAddFile(run.writer, archive.c_str(), source) == ZipSuccess) {
            // Clock pictures are not noted, because a clock file may share its name with a
            // required picture and would hide that one's absence.
            if (top) run.packed.push_back(name);
        } else {
            // A file that cannot be added does not end the save here. If it was a required
            // picture, PackedAllRequired finds it missing afterwards.
            LogAlways(u"Theme: not packed %s", fd.cFileName);
        }
        // Files left out count as well, since they were part of the division; otherwise the range
        // would not be filled.
        run.progress += step;
        SetThemeProgress(run.progress);
    } while (!g_theme_job.SaveFailed && FindNextFileW(find, &fd));
    FindClose(find);
}

// Gives the first missing name in the order of kThemeFiles. Case is ignored, so SMENU.PNG counts
// as smenu.png.
bool PackedAllRequired(const SaveRun& run, std::u16string* missing) {
    for (const WCHAR* name : kThemeFiles) {
        bool found = false;
        for (const std::u16string& p : run.packed)
            if (_wcsicmp(p.c_str(), name) == 0) found = true;
        if (!found) {
            *missing = name;
            return false;
        }
    }
    return true;
}

void FailSave(LPCWSTR why) {
    ThemeJob& job = g_theme_job;
    // Each later step of SaveThemeEvent tests this flag, and SaveThemeDone deletes the part file
    // because of it.
    job.SaveFailed = 1;
    SetThemeProgress(0.0);
    // SaveThemeDone leaves this state alone, so it lasts until CancelThemeJob; a new request is
    // refused until then.
    SetThemeState(ThemeMissingFile);
    WCHAR text[MAX_PATH];
    LangText(u"s_ThemeNotSaved=", u"The theme could not be saved.", text, MAX_PATH);
    // Posted and not shown directly, because the save runs on its worker and the interface has its
    // own thread.
    PostThemeText(ThemeTextLine::Message, text);
    LogAlways(u"Theme not saved: %s", why);
}

// ---- load ----

struct LoadRun {
    ZipHandle* reader = nullptr;
    // Held from before the package is opened until after the tidying up, so that no other job
    // meets a half-built folder.
    HANDLE mutex = 0;
    std::vector<ThemeEntry> entries;
    // What the package's theme.reg sets; a field it lacks is not marked present.
    ThemeRegValues values{};
    // Empty while there is no staging folder to delete: before it is chosen, and again once it has
    // become gfx.
    WCHAR staging[MAX_PATH] = {};
    // Set just before the extraction, so that a theme.reg written in part is deleted too.
    bool reg_extracted = false;
};

// A refusal before the commit: nothing but the staging folder and theme.reg changed.
void RefuseLoad(LoadRun&, LPCWSTR message_key, LPCWSTR message_default, LPCWSTR what) {
    ThemeJob& job = g_theme_job;
    // The done step reads this and neither restarts nor quits the program.
    job.LoadFailed = 1;
    WCHAR head[64], text[MAX_PATH];
    LangText(message_key, message_default, head, 64);
    _snwprintf(text, MAX_PATH, u"%s %s", head, what); // cut to the buffer when too long
    SetThemeState(ThemeMissingFile);
    PostThemeText(ThemeTextLine::Message, text);
    LogAlways(u"Theme refused: %s", what);
}

void BadTheme(LoadRun& run, LPCWSTR what) {
    RefuseLoad(run, u"s_BadTheme=", u"Invalid theme package:", what);
}

void CleanUpLoad(LoadRun& run) {
    if (run.staging[0]) DeleteFolderTree(run.staging);
    WCHAR reg[MAX_PATH];
    // A theme.reg that this run did not extract stays, since an interrupted commit may have left
    // it for the recovery.
    if (run.reg_extracted && Path(reg, THEME_REG_FILE)) DeleteFileW(reg);
}

// Fills the staging folder with the entries marked as pictures or clock files, spreading the
// progress from 20 to 70 over them: with 46 entries each adds about 1.09. Stops at the first entry
// that fails.
bool ExtractAllEntries(LoadRun& run) {
    ThemeJob& job = g_theme_job;
    size_t count = 0;
    for (const ThemeEntry& e : run.entries)
        if (e.use == ThemeEntryUse::Picture || e.use == ThemeEntryUse::Clock) count++;
    // Also keeps the division below from dividing by zero.
    if (count == 0) return true;
    double step = 50.0 / count, progress = 20.0;
    // The base was the program folder while theme.reg was extracted. From here the targets are
    // relative to the staging folder.
    if (ZipReaderSetBaseDir(run.reader, run.staging) != ZipSuccess) return false;
    std::u16string under = std::u16string(run.staging) + u"\\";
    for (const ThemeEntry& e : run.entries) {
        if (e.use != ThemeEntryUse::Picture && e.use != ThemeEntryUse::Clock) continue;
        std::u16string full = under + e.target;
        // The target must stay under the staging folder.
        if (full.size() >= MAX_PATH || _wcsnicmp(full.c_str(), under.c_str(), under.size()) != 0 ||
            e.target.find(u"..") != std::u16string::npos) {
            BadTheme(run, e.name.c_str());
            return false;
        }
        if (e.use == ThemeEntryUse::Clock) {
            // For the target clock\0.png this is the folder clock in staging. CreateDirectoryW
            // makes one level, which is all a clock folder needs.
            std::u16string folder = full.substr(0, full.rfind(u'\\'));
            if (!IsFolderPath(folder.c_str())) CreateDirectoryW(folder.c_str(), nullptr);
        }
        if (ZipReaderExtractToFile(run.reader, e.index, e.target.c_str()) != ZipSuccess) {
            BadTheme(run, e.name.c_str());
            return false;
        }
        progress += step;
        SetThemeProgress(progress);
        // Returns without a message: the load was stopped, not refused.
        if (job.LoadFailed) return false;
    }
    return true;
}

// What the package does not bring comes over from the old gfx: the settings program's own
// buttons and every sub-folder (the other clock folders, weather).
bool CarryOver(LoadRun& run) {
    WCHAR gfx[MAX_PATH], pattern[MAX_PATH];
    if (!Path(gfx, THEME_GFX_DIR) || !InstallPath(pattern, gfx, u"*.*")) return false;
    std::vector<std::pair<std::u16string, bool>> items; // name, is a folder
    // The two names also keep the list from being empty, so the division below has a divisor.
    // Other files at the top of the old gfx are not listed and go away with it.
    for (const WCHAR* own : {u"addbutton.png", u"delete.png"})
        items.push_back({own, false});
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW(pattern, &fd);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::u16string name = fd.cFileName;
            if (name == u"." || name == u"..") continue;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) items.push_back({name, true});
        } while (FindNextFileW(find, &fd));
        FindClose(find);
    }
    // With the two buttons and three folders each item adds 15 / 5 = 3.
    double step = 15.0 / items.size(), progress = 70.0;
    bool ok = true;
    for (const auto& [name, folder] : items) {
        WCHAR from[MAX_PATH], to[MAX_PATH];
        if (!InstallPath(from, gfx, name.c_str()) || !InstallPath(to, run.staging, name.c_str()))
            return false;
        if (folder) {
            // A folder that the package brought is left as it is, not merged, so an old clock
            // picture cannot turn up among the new ones. The copy stands before ok, so it runs
            // even after an earlier one failed.
            if (!IsFolderPath(to)) ok = CopyFolderTree(from, to) && ok;
        } else if (IsFilePath(from) && !IsFilePath(to)) {
            // A button missing from the old theme is no failure. TRUE makes the copy fail rather
            // than replace a file.
            ok = CopyFileW(from, to, TRUE) && ok;
        }
        progress += step;
        SetThemeProgress(progress);
    }
    return ok;
}

// Each required picture is there, holds at least 8 bytes and starts as a PNG does.
std::u16string VerifyStaging(const LoadRun& run) {
    static const BYTE kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (const WCHAR* name : kThemeFiles) {
        WCHAR path[MAX_PATH];
        std::u16string entry = u"gfx/" + std::u16string(name);
        if (!InstallPath(path, run.staging, name)) return entry;
        HANDLE f = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, 0);
        if (!f || f == INVALID_HANDLE_VALUE) return entry;
        BYTE head[8] = {};
        DWORD got = 0;
        BOOL read = ReadFile(f, head, 8, &got, nullptr);
        CloseHandle(f);
        // A file shorter than the signature is read without an error but gives fewer than 8 bytes,
        // so the count is tested as well.
        if (!read || got != 8 || memcmp(head, kSignature, 8) != 0) return entry;
    }
    return {};
}

// Fails only if the file cannot be opened. What the parser did not find stays marked as not
// present.
bool ParseExtractedReg(LoadRun& run) {
    WCHAR reg[MAX_PATH];
    if (!Path(reg, THEME_REG_FILE)) return false;
    FILE* file = _wfopen(reg, u"rb");
    if (!file) return false;
    ParseThemeReg(file, &run.values);
    fclose(file);
    return true;
}

// Steps up to the commit; false after a refusal (already reported).
bool PrepareLoad(LoadRun& run) {
    // The order matters: the archive is checked as a whole before a file is written, and theme.reg
    // is read before the pictures because it decides which clock folders are taken.
    ThemeJob& job = g_theme_job;
    run.reader = ZipReaderOpenFile(job.ThemePath, nullptr);
    if (StoreDebugOn()) WriteLog(u"LoadThemeEvent %d", run.reader ? 1 : 0);
    if (!run.reader) {
        WCHAR text[128];
        ZipResultText(ZipLastResult, text, 128);
        BadTheme(run, text);
        return false;
    }
    std::u16string reason;
    if (!WalkThemeArchive(run.reader, &run.entries, &reason)) {
        BadTheme(run, reason.c_str());
        return false;
    }
    // Points into run.entries, so the list may not grow while this is in use; its last use is the
    // extraction of theme.reg below.
    const ThemeEntry* reg = nullptr;
    for (const ThemeEntry& e : run.entries)
        if (e.use == ThemeEntryUse::ThemeReg) reg = &e;
    if (!reg) {
        BadTheme(run, u"theme.reg");
        return false;
    }
    SetThemeProgress(1.0);

    // Also reports a damaged picture. The progress moves from 1 to 20 meanwhile.
    std::u16string missing = CheckThemeArchive(run.entries, 1.0, 20.0);
    if (!missing.empty()) {
        if (StoreDebugOn()) WriteLog(u"Missed file: %s", missing.c_str());
        RefuseLoad(run, u"s_InvalidTheme=", u"Invalid theme, missed file", missing.c_str());
        return false;
    }
    // A stop without a message; LoadThemeEvent does the tidying up.
    if (job.LoadFailed) return false;
    Milestone(ThemeMilestone::Checked);

    WCHAR text[MAX_PATH];
    LangText(u"s_LoadingTheme=", u"Loading theme...", text, MAX_PATH);
    PostThemeText(ThemeTextLine::Status, text);
    run.reg_extracted = true;
    // theme.reg goes into the program folder, not into staging, because it must outlive the swap:
    // an interrupted import is taken up from it.
    if (ZipReaderSetBaseDir(run.reader, g_store.ProgramFolder) != ZipSuccess ||
        ZipReaderExtractToFile(run.reader, reg->index, THEME_REG_FILE) != ZipSuccess ||
        !ParseExtractedReg(run)) {
        BadTheme(run, u"theme.reg");
        return false;
    }
    // The clock folders the package sets, else the current ones.
    WCHAR clock[MAX_PATH], clock2[MAX_PATH];
    // Fields 1 and 3 are ClockPath and Clock2Path.
    for (int i : {1, 3}) {
        WCHAR* out = i == 1 ? clock : clock2;
        const ThemeRegValues& cur = job.SaveValues;
        if (run.values.present[i]) {
            if (!IsThemeClockFolder(run.values.text[i])) {
                BadTheme(run, i == 1 ? u"theme.reg: ClockPath" : u"theme.reg: Clock2Path");
                return false;
            }
            StringCchCopyW(out, MAX_PATH, run.values.text[i]);
        } else {
            // A current setting that fails the check is not the package's fault: it counts as no
            // clock folder and the load goes on.
            StringCchCopyW(out, MAX_PATH, IsThemeClockFolder(cur.text[i]) ? cur.text[i] : u"");
        }
    }
    ClassifyClockEntries(&run.entries, clock, clock2);
    for (const ThemeEntry& e : run.entries)
        if (e.use == ThemeEntryUse::Skip) LogAlways(u"Theme: skipped %s", e.name.c_str());
    // Two entries may not land on one file.
    for (size_t a = 0; a < run.entries.size(); a++)
        for (size_t b = a + 1; b < run.entries.size(); b++)
            if (!run.entries[a].target.empty() &&
                _wcsicmp(run.entries[a].target.c_str(), run.entries[b].target.c_str()) == 0) {
                // Names the later of the two: for gfx/a.png and GFX/A.PNG it is the second.
                // Entries without a target are not extracted and may repeat.
                BadTheme(run, run.entries[b].name.c_str());
                return false;
            }
    SetThemeProgress(20.0);

    if (!Path(run.staging, THEME_GFX_NEW)) return false;
    DeleteFolderTree(run.staging); // a leftover of an earlier run
    // Fails if the leftover could not be deleted, so the staging folder starts out empty or the
    // load ends here.
    if (!CreateDirectoryW(run.staging, nullptr)) {
        BadTheme(run, THEME_GFX_NEW);
        return false;
    }
    if (!ExtractAllEntries(run)) return false;
    Milestone(ThemeMilestone::Staged);
    SetThemeProgress(70.0);

    if (!CarryOver(run)) {
        BadTheme(run, u"gfx");
        return false;
    }
    SetThemeProgress(85.0);
    missing = VerifyStaging(run);
    if (!missing.empty()) {
        BadTheme(run, missing.c_str());
        return false;
    }
    SetThemeProgress(88.0);
    // The last check for a stop. After this the commit runs through to its end.
    if (job.LoadFailed) return false;
    Milestone(ThemeMilestone::Verified);
    return true;
}

// The commit and what follows it; false when the theme could not be swapped.
bool CommitLoad(LoadRun& run) {
    WCHAR gfx[MAX_PATH], old[MAX_PATH], reg[MAX_PATH];
    if (!Path(gfx, THEME_GFX_DIR) || !Path(old, THEME_GFX_OLD) || !Path(reg, THEME_REG_FILE))
        return false;
    // MoveFileW does not replace what is there, so an earlier backup has to go before gfx can take
    // its name.
    DeleteFolderTree(old);
    // Nothing has changed if this fails: gfx is still in its place, and LoadThemeEvent removes the
    // staging folder.
    if (!MoveFileW(gfx, old)) {
        BadTheme(run, u"gfx");
        return false;
    }
    Milestone(ThemeMilestone::MovedOld);
    if (!MoveFileW(run.staging, gfx)) {
        // Takes the first rename back, so the old theme is in place again.
        MoveFileW(old, gfx);
        BadTheme(run, u"gfx");
        return false;
    }
    // The folder is gfx now. Clearing the name also keeps LoadThemeEvent from calling CleanUpLoad,
    // which would delete the theme.reg that a failed import still needs.
    run.staging[0] = 0;
    SetThemeProgress(90.0);
    Milestone(ThemeMilestone::Swapped);
    if (!ImportThemeReg(run.values)) {
        // theme.reg and ~gfx.old stay: the next recovery imports it.
        g_theme_job.LoadFailed = 1;
        LogAlways(u"Theme refused: the settings could not be written");
        return false;
    }
    // After the registry and not before, so the values in memory do not run ahead of a write that
    // fails. The copies are made on the interface thread.
    PostImportedTexts(run.values);
    SetThemeProgress(95.0);
    Milestone(ThemeMilestone::Imported);
    // Not deleted before the import has succeeded; until then a killed run leaves theme.reg and
    // the old folder for the recovery.
    DeleteFileW(reg);
    DeleteFolderTree(old);
    SetThemeProgress(98.0);
    return true;
}

DWORD WINAPI ThemeWorker(LPVOID param) {
    // The parameter is just a flag: non-null makes this the save worker, null the load worker.
    bool save = param != nullptr;
    ThemeJob& job = g_theme_job;
    // Copied once, so both events have to exist before the thread starts and may not be replaced
    // while it runs.
    HANDLE events[2] = {save ? job.SaveStartEvent : job.LoadStartEvent,
                        save ? job.SaveQuitEvent : job.LoadQuitEvent};
    for (;;) {
        // With both events set the lower index is reported, so a job already asked for still runs
        // before the quit. A quit set during a job is seen when that job returns.
        DWORD r = WaitForMultipleObjects(2, events, FALSE, INFINITE);
        if (r == WAIT_OBJECT_0) {
            if (save)
                SaveThemeEvent();
            else
                LoadThemeEvent();
        } else if (r == WAIT_OBJECT_0 + 1) {
            if (StoreDebugOn()) WriteLog(save ? u"Quit: SaveThemeEvent" : u"Quit: LoadThemeEvent");
            return 0;
        } else if (r == WAIT_FAILED) {
            if (StoreDebugOn())
                WriteLog(save ? u"Error: SaveThemeEvent" : u"Error: LoadThemeEvent");
            return 0;
        }
    }
}

// Returns 0 when the thread was made, else an error code, and stores the null handle.
int StartWorker(bool save, HANDLE* thread) {
    *thread = CreateThread(nullptr, 0, ThemeWorker, save ? (LPVOID)1 : nullptr, 0, nullptr);
    if (*thread) return 0;
    if (StoreDebugOn())
        WriteLog(save ? u"Error: StartSaveThemeEvent" : u"Error: StartLoadThemeEvent");
    return (int)0x80004005;
}

// Jobs never queue: a request takes the idle state before it signals.
bool ClaimJob(BYTE state) {
    BYTE idle = ThemeIdle;
    // Tests and takes the state in one step, so two requests cannot both succeed. ThemeMissingFile
    // is refused like a running job: after a failure CancelThemeJob has to come first.
    if (g_theme_job.ThemeJobState.compare_exchange_strong(idle, state)) {
        // The exchange does not go through SetThemeState, so the hook is called here.
        if (g_theme_state_hook) g_theme_state_hook(state);
        return true;
    }
    LogAlways(u"Theme busy");
    return false;
}

// The job ends on its worker; the timer brings the done step to the window. Without a window no
// timer is set and the caller has to run the done step.
void SetDoneTimer(UINT_PTR id) {
    if (g_store.SettingsWindow) SetTimer(g_store.SettingsWindow, id, 0, nullptr);
}

} // namespace

// Both events start unset and reset themselves, so one SetEvent starts one job.
bool CreateThemeEventPair(HANDLE* start, HANDLE* quit) {
    *start = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    *quit = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    return *start && *quit;
}

// Needs CreateThemeEventPair first, because the worker reads the handles as it starts.
int StartSaveThemeEvent() {
    return StartWorker(true, &g_theme_job.SaveThread);
}

int StartLoadThemeEvent() {
    return StartWorker(false, &g_theme_job.LoadThread);
}

void StopThemeThread(HANDLE* thread, HANDLE quit_event) {
    // Does nothing for a worker that was never started or is already stopped.
    if (!thread || !*thread) return;
    // This does not interrupt a job. A caller that wants a running save to end early sets
    // SaveFailed first.
    if (quit_event) SetEvent(quit_event);
    // Never terminated: the job stops at its next check, and the staged load keeps the
    // phone whole if the program ends before that.
    if (WaitForSingleObject(*thread, THEME_STOP_WAIT_MS) != WAIT_OBJECT_0)
        LogAlways(u"Theme worker still running at exit");
    // Closing the handle does not end the thread; one that is still running goes on until the
    // program ends.
    CloseHandle(*thread);
    *thread = 0;
}

void SaveThemeEvent() {
    ThemeJob& job = g_theme_job;
    if (StoreDebugOn()) WriteLog(u"Start: SaveThemeEvent");
    PostKeepAwake(true);
    PostOverlayStart();
    SetThemeProgress(0.0);
    // The settings as they were at the request, so changes made meanwhile do not get into the
    // package.
    const ThemeRegValues& v = job.SaveValues;
    WCHAR part[MAX_PATH];
    if (!IsThemeClockFolder(v.text[1]) || !IsThemeClockFolder(v.text[3])) {
        FailSave(u"ClockPath");
    } else if (!Path(part, THEME_PACKAGE_PART)) {
        FailSave(THEME_PACKAGE_PART);
    } else if (HANDLE mutex = TakeThemeSwap(THEME_SWAP_WAIT_MS); !mutex) {
        FailSave(u"busy");
    } else {
        // Written under the part name, so an earlier theme.veyra stays untouched until
        // SaveThemeDone.
        SaveRun run{ZipWriterCreateFile(part, nullptr), 0.0, {}};
        if (!run.writer) {
            FailSave(THEME_PACKAGE_PART);
        } else {
            AddFolderToZip(run, u"", 0, 89);
            // Set even after a cancel; the later points are not.
            SetThemeProgress(89.0);
            std::u16string missing;
            // The flag is tested first: a cancelled run packed only some of the pictures, and the
            // missing ones would be reported as a fault of the theme.
            if (!job.SaveFailed && !PackedAllRequired(run, &missing)) {
                FailSave((u"gfx\\" + missing).c_str());
            }
            // An empty path means that there is no such clock. Passed on, it would pack the top of
            // gfx a second time.
            if (!job.SaveFailed && v.text[1][0]) AddFolderToZip(run, v.text[1], 89, 93);
            // Set here as well, because an empty or missing folder does not move the progress.
            if (!job.SaveFailed) SetThemeProgress(93.0);
            if (!job.SaveFailed && v.text[3][0]) AddFolderToZip(run, v.text[3], 93, 97);
            if (!job.SaveFailed) SetThemeProgress(97.0);
            if (!job.SaveFailed) {
                // Writes theme.reg into the program folder, from where it is packed. SaveThemeDone
                // deletes it.
                SaveThemeReg(v);
                WCHAR reg[MAX_PATH];
                ZipResult r = Path(reg, THEME_REG_FILE)
                                  ? ZipWriterAddFile(run.writer, THEME_REG_FILE, reg)
                                  : ZipBadArguments;
                if (StoreDebugOn()) WriteLog(u"Theme created %d", (int)r);
                if (r != ZipSuccess)
                    FailSave(THEME_REG_FILE);
                else
                    SetThemeProgress(98.0);
            }
            // Closed after a failure too, so that the part file can be deleted. A failed close
            // counts as a failed save, unless a failure was already reported.
            ZipResult closed = ZipWriterClose(run.writer);
            if (!job.SaveFailed && closed != ZipSuccess) FailSave(THEME_PACKAGE_PART);
        }
        ReleaseThemeSwap(mutex);
    }
    // Set after a failure as well, because the done step removes the files and lets the phone
    // sleep again.
    SetDoneTimer(SAVE_DONE_TIMER);
}

void LoadThemeEvent() {
    ThemeJob& job = g_theme_job;
    if (StoreDebugOn()) WriteLog(u"Start: LoadThemeEvent %s", job.ThemePath);
    PostKeepAwake(true);
    PostOverlayStart();
    SetThemeProgress(0.0);
    LoadRun run;
    run.mutex = TakeThemeSwap(THEME_SWAP_WAIT_MS);
    bool loaded = false;
    if (!run.mutex) {
        BadTheme(run, u"busy");
    } else if (!PrepareLoad(run)) {
        // PrepareLoad can also return false without a refusal, after a stop, and then the flag may
        // not have been set by BadTheme.
        job.LoadFailed = 1;
        CleanUpLoad(run);
    } else {
        // All that is needed has been extracted, so the package is closed before the renames.
        ZipReaderClose(run.reader);
        run.reader = nullptr;
        loaded = CommitLoad(run);
        // A name left in staging means the swap did not happen, so the folder and theme.reg can
        // go. Without it the new theme is in place and theme.reg waits for the recovery.
        if (!loaded && run.staging[0]) CleanUpLoad(run);
    }
    // Still open only if the load was refused or stopped before the commit.
    if (run.reader && IsZipReaderHandle(run.reader)) ZipReaderClose(run.reader);
    if (!loaded) {
        job.LoadFailed = 1;
        SetThemeProgress(0.0);
    }
    // Released after the tidying up, so the next holder finds no folder in the middle of being
    // deleted.
    ReleaseThemeSwap(run.mutex);
    if (StoreDebugOn()) WriteLog(u"Theme loaded %d", (int)job.LoadFailed.load());
    SetDoneTimer(LOAD_DONE_TIMER);
}

bool RequestThemeSave() {
    ThemeJob& job = g_theme_job;
    if (!ClaimJob(ThemeSaving)) return false;
    // Taken after the claim, because a running job reads these values. SetEvent comes last, so the
    // worker sees them complete.
    CurrentThemeRegValues(&job.SaveValues);
    const StoreUi& ui = GetStoreUi();
    WCHAR text[MAX_PATH];
    LangText(u"s_SavingTheme=", u"Saving the current theme to...", text, MAX_PATH);
    if (ui.theme_text) {
        ui.theme_text(ThemeTextLine::Status, text);
        ui.theme_text(ThemeTextLine::File, u"THEME.VEYRA");
        ui.theme_text(ThemeTextLine::Message, u"");
    }
    // A cancel leaves the flag set, even when no job was running, so each request clears it before
    // the signal.
    job.SaveFailed = 0;
    SetEvent(job.SaveStartEvent);
    return true;
}

bool LoadChosenTheme() {
    ThemeJob& job = g_theme_job;
    WCHAR path[MAX_PATH] = {};
    RegistryGetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"LoadTheme", path, MAX_PATH);
    // Comes before the claim, so a missing package leaves the state idle.
    if (!CheckFileExists(path)) return false;
    if (!ClaimJob(ThemeLoading)) return false;
    // Written after the claim, since a running load uses this path.
    StringCchCopyW(job.ThemePath, MAX_PATH, path);
    CurrentThemeRegValues(&job.SaveValues); // the clock folders a package leaves as they are
    const StoreUi& ui = GetStoreUi();
    WCHAR text[MAX_PATH], name[MAX_PATH];
    LangText(u"s_CheckingTheme=", u"Checking theme...", text, MAX_PATH);
    GetFileNamePart(path, name, MAX_PATH);
    if (ui.theme_text) {
        ui.theme_text(ThemeTextLine::Status, text);
        ui.theme_text(ThemeTextLine::File, name);
        ui.theme_text(ThemeTextLine::Message, u"");
    }
    job.SaveFailed = 0;
    job.LoadFailed = 0;
    SetEvent(job.LoadStartEvent);
    return true;
}

void CancelThemeJob() {
    ThemeJob& job = g_theme_job;
    if (job.ThemeJobState == ThemeLoading) return; // a load runs to its end
    // Read by a running save between its files and again by SaveThemeDone, so a cancel still
    // counts when the packing has ended but the done step has not run.
    job.SaveFailed = 1;
    job.LoadFailed = 1;
    BYTE missing = ThemeMissingFile;
    // Moves on from a shown failure only. A running save stays ThemeSaving until its done step, so
    // no second job can start beside it.
    if (job.ThemeJobState.compare_exchange_strong(missing, ThemeIdle) && g_theme_state_hook)
        g_theme_state_hook(ThemeIdle);
}

void SaveThemeDone() {
    // First, because the job's own request to stay awake may still be queued; run later, it would
    // undo the release below.
    RunStoreUiTasks();
    ThemeJob& job = g_theme_job;
    if (job.ThemeJobState == ThemeSaving) SetThemeState(ThemeIdle);
    const StoreUi& ui = GetStoreUi();
    if (ui.keep_awake) ui.keep_awake(false);
    WCHAR package[MAX_PATH], part[MAX_PATH], old[MAX_PATH], reg[MAX_PATH];
    if (!Path(package, THEME_PACKAGE_FILE) || !Path(part, THEME_PACKAGE_PART) ||
        !Path(old, THEME_PACKAGE_OLD) || !Path(reg, THEME_REG_FILE))
        return;
    HANDLE mutex = TakeThemeSwap(THEME_SWAP_WAIT_MS);
    if (job.SaveFailed) {
        DeleteFileW(part);
        SetThemeProgress(0.0);
    } else {
        // An old backup would make the rename of the present package fail.
        DeleteFileW(old);
        bool had = IsFilePath(package);
        // Without an earlier package there is nothing to set aside, and that counts as done.
        bool moved = !had || MoveFileW(package, old);
        if (moved && MoveFileW(part, package)) {
            DeleteFileW(old);
            SetThemeProgress(100.0);
            LogAlways(u"Theme saved");
        } else {
            // The new file did not get the name, so the earlier package takes it back.
            if (had && !IsFilePath(package)) MoveFileW(old, package);
            DeleteFileW(part);
            SetThemeProgress(0.0);
            LogAlways(u"Theme not saved: %s", THEME_PACKAGE_FILE);
        }
    }
    // Made for the package alone, so it goes after a success and after a failure.
    DeleteFileW(reg);
    ReleaseThemeSwap(mutex);
}

void LoadThemeDone() {
    // First, so that the imported texts are in the values before the program goes on to quit.
    RunStoreUiTasks();
    ThemeJob& job = g_theme_job;
    BYTE s = job.ThemeJobState;
    // A refused load keeps ThemeMissingFile for the user to see. A failed import left the state at
    // ThemeLoading and becomes idle here.
    if (s == ThemeSaving || s == ThemeLoading) SetThemeState(ThemeIdle);
    const StoreUi& ui = GetStoreUi();
    if (ui.keep_awake) ui.keep_awake(false);
    if (job.LoadFailed) {
        SetThemeProgress(0.0);
        return;
    }
    SetThemeProgress(100.0);
    LogAlways(u"Theme loaded");
    // Comes after a success only, when the pictures and the registry are both in place; then the
    // settings program itself ends.
    RestartCorvel2();
    if (ui.finish_and_quit) ui.finish_and_quit();
}
