// windows, journal and msgbox: the phone's window table, its journal of messages
// between programs, and the message boxes on screen.
#include "ctl/ctl.h"

#include "base/errors.h"
#include "ipc/link.h"
#include "text/utf.h"
#include "window/msgbox.h"
#include "window/window_ops.h"

#include <cstdio>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Shows the phone's windows, its journal and its open message boxes, and can press a button of a
// box. Windows and boxes are asked for over the link, while CmdJournal reads the journal files in
// the device folder itself. CopyOut goes on from a file's current position, which lets CmdJournal
// use it both for whole old copies and for what was added since the last look. Quote and
// ParseButton serve CmdMsgbox, one for its output and one for its input.
int CmdWindows(const CtlArgs& args) {
    return CtlPrintReport(args, "windows", OP_WIN_TABLE);
}

// Copies what f holds from where it stands to stdout.
void CopyOut(FILE* f) {
    char buf[8192];
    size_t n;
    // Ends when fread returns 0 and leaves the end-of-file mark set on f, which matters to a
    // caller that reads on later.
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        fwrite(buf, 1, n, stdout);
}

// The journal is a file of the device folder that rotates at a size (journal.log.2 is the
// oldest copy): it is read across the copies. Following it ends with the phone.
int CmdJournal(const CtlArgs& args) {
    bool follow = args.size() == 1 && args[0] == "--follow";
    if (!args.empty() && !follow) return CtlUsage("journal");
    std::string folder = LinkDeviceFolder();
    std::string path = folder + "/run/journal.log";
    // The oldest copy comes first, so that lines appear in the order they were written. A copy
    // that does not exist yet is skipped.
    for (const char* old : {".2", ".1"})
        if (FILE* f = fopen((path + old).c_str(), "re")) {
            CopyOut(f);
            fclose(f);
        }
    FILE* f = fopen(path.c_str(), "re");
    if (!f) return CtlFail("the phone has no journal at " + path);
    for (;;) {
        CopyOut(f);
        if (!follow) break;
        // Stdout into a pipe is buffered in blocks, so without this a reader would see new lines
        // only once a block is full.
        fflush(stdout);
        struct stat st, now;
        // The socket file stands for a running phone. This look comes after the copy above, so
        // what that copy read is printed before the loop ends.
        if (stat((folder + "/run/device.sock").c_str(), &st) != 0) break;
        // Rotated: the rest of the old file was read above; go on with the new one.
        if (stat(path.c_str(), &now) == 0 && fstat(fileno(f), &st) == 0 &&
            now.st_ino != st.st_ino) {
            // A renamed file keeps its inode, so a different inode at the path means that a new
            // file took its place. If it cannot be opened, f stays in use and the next round tries
            // again.
            if (FILE* next = fopen(path.c_str(), "re")) {
                CopyOut(f);
                fclose(f);
                f = next;
                continue;
            }
        }
        // The end-of-file mark sticks to the stream. Unless it is cleared, later reads may return
        // nothing although the file has grown.
        clearerr(f);
        usleep(100000);
    }
    fclose(f);
    return 0;
}

// Works on UTF-8 bytes. That cannot split a character, since the bytes of longer characters are
// 0x80 or higher and differ from quote, backslash and line break.
std::string Quote(const std::u16string& s) {
    std::string out = "\"";
    for (char ch : Utf16ToUtf8(std::u16string_view(s))) {
        if (ch == '"' || ch == '\\') out += '\\';
        // A line break is written as backslash and n, which keeps each box on one output line.
        if (ch == '\n') {
            out += "\\n";
            continue;
        }
        out += ch;
    }
    return out + "\"";
}

// Known words give the Win32 button ids, so yes and 6 mean the same button. The upper limit for
// numbers keeps the id positive in the int32_t that CmdMsgbox sends.
bool ParseButton(const std::string& s, long long& id) {
    static const struct {
        const char* name;
        int id;
    } names[] = {{"ok", IDOK},         {"cancel", IDCANCEL}, {"abort", IDABORT}, {"retry", IDRETRY},
                 {"ignore", IDIGNORE}, {"yes", IDYES},       {"no", IDNO}};
    for (auto& n : names)
        if (strcasecmp(s.c_str(), n.name) == 0) {
            id = n.id;
            return true;
        }
    return CtlParseRange(s, 1, 0x7FFFFFFF, id);
}

int CmdMsgbox(const CtlArgs& args) {
    if (args.empty()) {
        std::vector<uint8_t> reply;
        if (!LinkCall(OP_WIN_MSGBOX_LIST, WireWriter{}, reply))
            return CtlFail("the phone did not answer");
        WireReader r = WireReaderOf(reply);
        uint32_t n = WireGetU32(r);
        for (uint32_t i = 0; i < n && r.ok; i++) {
            // Read one by one in wire order. As arguments of printf the order of the reads would
            // not be fixed.
            uint32_t id = WireGetU32(r);
            uint32_t hwnd = WireGetU32(r);
            uint32_t pid = WireGetU32(r);
            uint32_t type = WireGetU32(r);
            std::u16string caption = WireGetStr16(r), text = WireGetStr16(r);
            printf("%u 0x%x 0x%x 0x%x %s %s\n", id, hwnd, pid, type, Quote(caption).c_str(),
                   Quote(text).c_str());
        }
        return 0;
    }
    long long id = 0, button = 0;
    if (args.size() != 3 || args[0] != "answer" || !CtlParseRange(args[1], 1, 0xFFFFFFFFll, id))
        return CtlUsage("msgbox");
    if (!ParseButton(args[2], button)) return CtlFail("unknown button '" + args[2] + "'");
    WireWriter w;
    WirePutU32(w, (uint32_t)id);
    WirePutI32(w, (int32_t)button);
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_WIN_MSGBOX_ANSWER, w, reply)) return CtlFail("the phone did not answer");
    WireReader r = WireReaderOf(reply);
    uint32_t error = WireGetU32(r);
    if (error == 0) return 0;
    // This code tells that the box is there but lacks the button. Other errors are reported as no
    // such box.
    if (error == ERROR_INVALID_PARAMETER)
        return CtlFail("message box " + args[1] + " has no button " + args[2]);
    return CtlFail("no message box " + args[1] + " is open");
}

CTL_COMMAND("windows", "windows",
            "every window, front first: handle, process, parent, visible, enabled, topmost, "
            "foreground, class, title",
            CmdWindows);
CTL_COMMAND("journal", "journal [--follow]",
            "the messages between programs and the message boxes shown, one line each", CmdJournal);
CTL_COMMAND("msgbox", "msgbox | msgbox answer ID ok|cancel|yes|no|retry|abort|ignore|NUMBER",
            "list the open message boxes (id, window, process, type, caption, text) or press "
            "a button of one",
            CmdMsgbox);

} // namespace
