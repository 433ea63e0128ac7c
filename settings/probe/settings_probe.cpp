// settings_probe COMMAND: runs the settings store on a phone as the settings program
// would, without its pages: the log, a hidden window, the load and the path labels, then
// one command. Every call the store makes to the pages is printed.
//   load                      every value as NAME=VALUE (and the shadow of the screens)
//   save [NAME=VALUE ...]     those page items set, then Save (exit 1: nothing written)
//   reset save|discard        Default, then Save or leaving without it
//   sleep H M | sleep cancel  the sleep timer started for H hours M minutes, or cancelled
//   restart                   the service and the lock screen restarted
//   browse REQUEST [PATH]     the browser asked for request 0..6
//   theme save                the save button, then the messages until the done step
//   theme load PATH [--hold-at STEP]
//                             a theme chosen in the browser; with --hold-at the load job
//                             stops for good at that milestone ("held at STEP")
//   theme recover             only the recovery every run makes first
//   language NAME             lang.ini from the pack's file of that language
//   exception list | add NAME | delete NAME
//                             the Exceptions page's rows, a program chosen, a row deleted
// Theme jobs print each change of progress ("progress 89.0") and state ("state 1") and
// each task handed to the interface thread.
#include "device_queries.h"
#include "exception_list.h"
#include "language_pack.h"
#include "programs.h"
#include "settings_log.h"
#include "sleep_timer.h"
#include "store_load.h"
#include "store_reset.h"
#include "store_save.h"
#include "store_ui.h"
#include "store_tasks.h"
#include "store_values.h"
#include "theme_package.h"
#include "theme_swap.h"

#include "kernel/thread.h"
#include "registry/state.h"
#include "text/utf.h"
#include "window/message.h"
#include "window/window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const WCHAR PROBE_CLASS[] = u"VeyraSettingsProbe";

const char* kUsage = "usage: settings_probe load | save [NAME=VALUE ...] | reset save|discard |\n"
                     "       sleep H M | sleep cancel | restart | browse REQUEST [PATH] |\n"
                     "       theme save | theme load PATH [--hold-at STEP] | theme recover |\n"
                     "       language NAME | exception list | exception add NAME |\n"
                     "       exception delete NAME\n";

constexpr UINT_PTR SAVE_DONE_TIMER = 1036, LOAD_DONE_TIMER = 1037;
int g_hold_at = -1; // the milestone a load stops at for good

LRESULT CALLBACK ProbeProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_TIMER && (wp == SAVE_DONE_TIMER || wp == LOAD_DONE_TIMER)) {
        KillTimer(w, wp);
        if (wp == SAVE_DONE_TIMER)
            SaveThemeDone();
        else
            LoadThemeDone();
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(w, msg, wp, lp);
}

void PrintProgress(double p) {
    printf("progress %.1f\n", p);
}
void PrintState(BYTE s) {
    printf("state %u\n", (unsigned)s);
}
void PrintTask(const StoreUiTask& t) {
    printf("%s\n", DescribeStoreUiTask(t).c_str());
}
void HoldAt(ThemeMilestone m) {
    if ((int)m != g_hold_at) return;
    printf("held at %s\n", ThemeMilestoneName(m));
    fflush(stdout);
    for (;;)
        Sleep(1000); // until the test kills the probe
}

// The worker threads, the request, then the messages until the done step.
int RunThemeJob(bool save) {
    ThemeJob& job = g_theme_job;
    g_theme_progress_hook = PrintProgress;
    g_theme_state_hook = PrintState;
    g_theme_milestone_hook = HoldAt;
    g_store_task_echo = PrintTask;
    CreateThemeEventPair(&job.SaveStartEvent, &job.SaveQuitEvent);
    CreateThemeEventPair(&job.LoadStartEvent, &job.LoadQuitEvent);
    if (StartSaveThemeEvent() != 0 || StartLoadThemeEvent() != 0) return 1;
    bool started = save ? RequestThemeSave() : LoadChosenTheme();
    if (started) {
        MSG msg{};
        while (GetMessageW(&msg, 0, 0, 0))
            DispatchMessageW(&msg);
    }
    bool failed = !started || (save ? job.SaveFailed != 0 : job.LoadFailed != 0);
    printf("state %u\n", (unsigned)job.ThemeJobState.load());
    job.SaveFailed = job.LoadFailed = 1;
    StopThemeThread(&job.SaveThread, job.SaveQuitEvent);
    StopThemeThread(&job.LoadThread, job.LoadQuitEvent);
    return failed ? 1 : 0;
}

int RunTheme(const std::vector<std::string>& args) {
    if (args.size() == 2 && args[1] == "save") return RunThemeJob(true);
    if (args.size() == 2 && args[1] == "recover") return 0; // done at the start of every run
    if (args.size() >= 3 && args[1] == "load") {
        if (args.size() == 5 && args[3] == "--hold-at") {
            for (int m = 0; m <= (int)ThemeMilestone::Imported; m++)
                if (args[4] == ThemeMilestoneName((ThemeMilestone)m)) g_hold_at = m;
            if (g_hold_at < 0) return 2;
        } else if (args.size() != 3) {
            return 2;
        }
        RegistrySetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"LoadTheme",
                          Utf8ToUtf16(args[2]).c_str());
        return RunThemeJob(false);
    }
    return 2;
}

int RunException(const std::vector<std::string>& args) {
    if (args.size() == 2 && args[1] == "list") {
        for (const std::u16string& row : ExceptionRows())
            printf("%s\n", Utf16ToUtf8(row).c_str());
        return 0;
    }
    if (args.size() != 3) return 2;
    std::u16string name = Utf8ToUtf16(args[2]);
    if (args[1] == "add") {
        RegistrySetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"TempExceptionEXE", name.c_str());
        return AddException() ? 0 : 1;
    }
    if (args[1] == "delete") return DeleteException(name.c_str()) ? 0 : 1;
    return 2;
}

void PrintCall(const std::string& call) {
    printf("%s\n", call.c_str());
}

void PrintValues() {
    size_t count = 0;
    const StoreField* fields = StoreFields(&count);
    for (size_t i = 0; i < count; i++) {
        const StoreField& f = fields[i];
        std::string name = Utf16ToUtf8(f.name);
        if (f.byte)
            printf("%s=%u\n", name.c_str(), (unsigned)*f.byte);
        else if (f.dword)
            printf("%s=%u\n", name.c_str(), (unsigned)*f.dword);
        else
            printf("%s=%s\n", name.c_str(), Utf16ToUtf8(f.text).c_str());
    }
    printf("SavedPassword=<record of %u bytes>\n", (unsigned)g_values.SavedPasswordSize);
    printf("VibrationLedMax=%u\n", (unsigned)g_values.VibrationLedMax);
    printf("TextShadowOn=%u\nShadowOffset=%u\n", (unsigned)g_store.TextShadowOn,
           (unsigned)g_store.ShadowOffset);
    printf("SleepTimer=");
    for (size_t i = SLEEP_TIMER_BYTES; i-- > 0;)
        printf("%02x", g_values.SleepTimer[i]);
    printf("\n");
}

bool ParseInt(const char* s, int* out) {
    char* end = nullptr;
    long v = strtol(s, &end, 10);
    if (!*s || *end) return false;
    *out = (int)v;
    return true;
}

int Run(const std::vector<std::string>& args) {
    const std::string& cmd = args[0];
    if (cmd == "load" && args.size() == 1) {
        PrintValues();
        return 0;
    }
    if (cmd == "save") {
        for (size_t i = 1; i < args.size(); i++) {
            size_t eq = args[i].find('=');
            int value = 0;
            if (eq == std::string::npos || !ParseInt(args[i].c_str() + eq + 1, &value)) {
                fprintf(stderr, "settings_probe: not NAME=NUMBER: %s\n", args[i].c_str());
                return 2;
            }
            std::u16string name = Utf8ToUtf16(args[i].substr(0, eq));
            StoreField field;
            if (!FindStoreField(name.c_str(), &field) || field.kind == SETTING_TEXT) {
                fprintf(stderr, "settings_probe: no page item %s\n", args[i].c_str());
                return 2;
            }
            StandInSetItem(name.c_str(), value);
        }
        return SaveSettings() ? 0 : 1;
    }
    if (cmd == "reset" && args.size() == 2 && (args[1] == "save" || args[1] == "discard")) {
        ResetSettings();
        if (args[1] == "save") return SaveSettings() ? 0 : 1;
        DiscardReset();
        return 0;
    }
    if (cmd == "sleep" && args.size() == 2 && args[1] == "cancel") {
        CancelSleepTimer();
        return 0;
    }
    int h = 0, m = 0;
    if (cmd == "sleep" && args.size() == 3 && ParseInt(args[1].c_str(), &h) &&
        ParseInt(args[2].c_str(), &m))
        return ArmSleepTimer(-h, -m, 1) ? 0 : 1;
    if (cmd == "restart" && args.size() == 1) {
        RestartCorvel2();
        return 0;
    }
    if (cmd == "theme" || cmd == "exception") {
        int rc = cmd == "theme" ? RunTheme(args) : RunException(args);
        if (rc == 2) fputs(kUsage, stderr);
        return rc;
    }
    if (cmd == "language" && args.size() == 2)
        return ChangeLanguageTo(Utf8ToUtf16(args[1]).c_str()) ? 0 : 1;
    int request = 0;
    if (cmd == "browse" && (args.size() == 2 || args.size() == 3) &&
        ParseInt(args[1].c_str(), &request) && request >= 0 &&
        request <= (int)RequestExceptionExe) {
        if (args.size() == 3)
            StartBrowser(Utf8ToUtf16(args[2]).c_str(), (BrowseRequest)request);
        else
            RequestBrowser((BrowseRequest)request);
        return 0;
    }
    fputs(kUsage, stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fputs(kUsage, stderr);
        return 2;
    }
    setvbuf(stdout, nullptr, _IOLBF, 0);
    ResetStoreGlobals();
    GetExeDirectory();
    OpenSettingsLogFile(g_settings_log, SETTINGS_LOG_NAME);
    InstallSettingsLog();
    // An interrupted theme swap is put right first, as at the settings program's start.
    RecoverThemeSwap(g_store.ProgramFolder);
    StandInSetEcho(PrintCall);

    WNDCLASSW wc{};
    wc.lpfnWndProc = ProbeProc;
    wc.lpszClassName = PROBE_CLASS;
    RegisterClassW(&wc);
    g_store.SettingsWindow =
        CreateWindowExW(0, PROBE_CLASS, PROBE_CLASS, 0, 0, 0, 0, 0, 0, 0, 0, nullptr);

    g_values.VibrationLED = FindVibrationLed();
    LoadStoredSettings();
    const StoreUi& ui = GetStoreUi();
    for (StoreRefresh r :
         {StoreRefresh::RefreshWallpaperLabel, StoreRefresh::RefreshWallpaperLLabel,
          StoreRefresh::RefreshLockSoundItem, StoreRefresh::RefreshUnlockSoundItem,
          StoreRefresh::RefreshUnlockRunExeItem})
        ui.refresh(r);
    CopyValuesToItems();

    int rc = Run(std::vector<std::string>(argv + 1, argv + argc));
    if (g_store.SettingsWindow) DestroyWindow(g_store.SettingsWindow);
    CloseLogFile(g_settings_log);
    return rc;
}
