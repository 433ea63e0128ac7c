#include "ctl/ctl.h"

#include "ipc/link.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

std::vector<CtlCommand>& MutableCommands() {
    static std::vector<CtlCommand> commands;
    return commands;
}

void CtlRegister(const CtlCommand& command) {
    MutableCommands().push_back(command);
}
const std::vector<CtlCommand>& CtlCommands() {
    return MutableCommands();
}

int CtlFail(const std::string& message) {
    fprintf(stderr, "devicectl: %s\n", message.c_str());
    return 1;
}

int CtlUsage(const char* name) {
    for (auto& c : CtlCommands())
        if (strcmp(c.name, name) == 0) fprintf(stderr, "usage: devicectl DIR %s\n", c.usage);
    return 1;
}

bool CtlParseNumber(const std::string& s, long long& out) {
    // Only what the help promises: no octal, no signs but '-', no spaces, no overflow.
    const char* p = s.c_str();
    bool negative = *p == '-';
    if (negative) p++;
    int base = (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) ? 16 : 10;
    if (base == 16) p += 2;
    if (!(base == 16 ? isxdigit((unsigned char)*p) : isdigit((unsigned char)*p))) return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long v = strtoull(p, &end, base);
    if (errno == ERANGE || *end != 0 || v > (unsigned long long)LLONG_MAX) return false;
    out = negative ? -(long long)v : (long long)v;
    return true;
}

bool CtlParseRange(const std::string& s, long long lo, long long hi, long long& out) {
    return CtlParseNumber(s, out) && out >= lo && out <= hi;
}

int CtlPrintReport(const CtlArgs& args, const char* name, uint32_t op) {
    if (!args.empty()) return CtlUsage(name);
    std::vector<uint8_t> reply;
    if (!LinkCall(op, WireWriter{}, reply)) return CtlFail("the phone did not answer");
    WireReader r = WireReaderOf(reply);
    fputs(LinkGetText(r).text.c_str(), stdout);
    return 0;
}

static void Help() {
    printf("usage: devicectl DIR COMMAND [ARGS] (COMMAND --help for more)\n\ncommands:\n");
    for (auto& c : CtlCommands())
        printf("  %-12s %s\n", c.name, c.summary);
}

int main(int argc, char** argv) {
    if (argc < 2 || !strcmp(argv[1], "--help") || !strcmp(argv[1], "-h")) {
        Help();
        return argc < 2 ? 1 : 0;
    }
    if (argc < 3 || !strcmp(argv[2], "--help") || !strcmp(argv[2], "-h")) {
        Help();
        return argc < 3 ? 1 : 0;
    }
    std::string folder = argv[1];
    std::string name = argv[2];
    CtlArgs args(argv + 3, argv + argc);
    const CtlCommand* command = nullptr;
    for (auto& c : CtlCommands())
        if (name == c.name) command = &c;
    if (!command) return CtlFail("unknown command '" + name + "' (devicectl --help lists them)");
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        printf("usage: devicectl DIR %s\n%s\n", command->usage, command->summary);
        return 0;
    }
    struct stat st;
    if (stat((folder + "/run/device.sock").c_str(), &st) != 0)
        return CtlFail("no phone is running in " + folder);
    LinkSetDeviceFolder(folder);
    LinkSetKind(LINK_CONTROL);
    if (!LinkAvailable()) return CtlFail("cannot reach the phone in " + folder);
    return command->run(args);
}
