// app: the phone's simulated programs and the shell's windows, as a user would work them.
#include "ctl/ctl.h"

#include "ipc/link.h"
#include "process/app_ops.h"

#include <cstdio>

// Sends a command line to the phone and turns the answer into output and an exit status.
// CtlAppCommand puts the command's name in front of the words, so the phone gets the line as it
// was typed. Both commands here go through it; they differ in that "app" without words gets the
// usage at once, while a bare "pavo" is sent on.
int CtlAppCommand(const char* name, const CtlArgs& args) {
    AppCommand c;
    c.words.push_back(name);
    c.words.insert(c.words.end(), args.begin(), args.end());
    WireWriter w;
    AppPutCommand(w, c);
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_APP_COMMAND, w, reply)) return CtlFail("the phone did not answer");
    WireReader r = WireReaderOf(reply);
    AppCommandResult result = AppGetCommandResult(r);
    // Comes before the status is looked at, so that a broken reply is not taken for a result.
    if (!r.ok) return CtlFail("the phone's answer was not understood");
    if (result.status == 2) return CtlUsage(name);
    if (result.status != 0) return CtlFail(result.text);
    fputs(result.text.c_str(), stdout);
    return 0;
}

namespace {

int CmdApp(const CtlArgs& args) {
    if (args.empty()) return CtlUsage("app");
    return CtlAppCommand("app", args);
}

CTL_COMMAND("app",
            "app list | start EXE [--class C] [--title T] [--background] | "
            "front EXE|desktop|HWND | close EXE | restart EXE [MS] | "
            "messages EXE|desktop|bubble|start-menu | start-menu lock | start-menu text TEXT",
            "simulated programs: list, start, bring to the front, close, restart, the "
            "messages their windows received; the 6.5 start menu",
            CmdApp);

int CmdPavo(const CtlArgs& args) {
    return CtlAppCommand("pavo", args);
}

CTL_COMMAND("pavo",
            "pavo | install | uninstall | start | close | "
            "load TITLE... [--artist A] [--album NAME] [--art PHONE-PATH] | play | pause | "
            "volume N",
            "the music player: its state; install or remove its file; what its user does", CmdPavo);

} // namespace
