/*
 * Runs one devicectl command against a phone whose folder is given on the command line. Commands
 * sit in a single list that CtlRegister appends to and main searches by name. Before main calls
 * the chosen command it checks that the phone's socket exists, then gives the link its folder and
 * kind, so command code can call LinkCall at once. The parsing helpers report bad input by
 * returning false, while CtlFail and CtlUsage print to stderr and return 1, which a command passes
 * back as the exit status.
 */
#include "ctl/ctl.h"

#include "ipc/link.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

// The list is a local static, built on the first call, so a registration that runs during static
// initialization in another file still finds it constructed.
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

// Writes out only on success: "0x1F" gives 31 and "-12" gives -12.
bool CtlParseNumber(const std::string& s, long long& out) {
    // Only what the help promises: no octal, no signs but '-', no spaces, no overflow.
    const char* p = s.c_str();
    bool negative = *p == '-';
    if (negative) p++;
    int base = (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) ? 16 : 10;
    if (base == 16) p += 2;
    // strtoull would itself skip spaces and take a sign, so the first character must already be a
    // digit; "" and "0x" stop here too.
    if (!(base == 16 ? isxdigit((unsigned char)*p) : isdigit((unsigned char)*p))) return false;
    // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
    // look like a new one.
    errno = 0;
    char* end = nullptr;
    unsigned long long v = strtoull(p, &end, base);
    // Text left after the digits, as in "12a", is refused. The LLONG_MAX limit keeps the negation
    // below from overflowing.
    if (errno == ERANGE || *end != 0 || v > (unsigned long long)LLONG_MAX) return false;
    out = negative ? -(long long)v : (long long)v;
    return true;
}

// A number outside lo to hi has already been stored in out when this returns false.
bool CtlParseRange(const std::string& s, long long lo, long long hi, long long& out) {
    return CtlParseNumber(s, out) && out >= lo && out <= hi;
}

namespace {

// The number in s[at, at + n), all digits; -1 when it is not.
int Digits(const std::string& s, size_t at, size_t n) {
    int v = 0;
    for (size_t i = at; i < at + n; i++) {
        if (!isdigit((unsigned char)s[i])) return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

int DaysInMonth(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month must be 1 to 12, since it indexes the table; 2000 is a leap year and 1900 is not.
    return month == 2 && leap ? 29 : kDays[month - 1];
}

} // namespace

bool CtlParseTime(const std::string& s, int forms, CtlTime* out) {
    const int form = s.size() == 10   ? CTL_DATE
                     : s.size() == 16 ? CTL_MINUTES
                     : s.size() == 19 ? CTL_SECONDS
                                      : 0;
    // Any other length gives form 0 and fails here first, so s[4] and s[7] are not read from a
    // shorter string.
    if (!(form & forms) || s[4] != '-' || s[7] != '-') return false;
    CtlTime t;
    t.year = Digits(s, 0, 4);
    t.month = Digits(s, 5, 2);
    t.day = Digits(s, 8, 2);
    if (form != CTL_DATE) {
        if (s[10] != 'T' || s[13] != ':') return false;
        t.hour = Digits(s, 11, 2);
        t.minute = Digits(s, 14, 2);
    }
    if (form == CTL_SECONDS) {
        if (s[16] != ':') return false;
        t.second = Digits(s, 17, 2);
    }
    // The -1 from Digits falls below each lower bound, and the month is checked before DaysInMonth
    // uses it as an index.
    if (t.year < 0 || t.month < 1 || t.month > 12 || t.day < 1 ||
        t.day > DaysInMonth(t.year, t.month) || t.hour < 0 || t.hour > 23 || t.minute < 0 ||
        t.minute > 59 || t.second < 0 || t.second > 59)
        return false;
    *out = t;
    return true;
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
    // The search does not stop at a match, so with two commands of one name the later registration
    // wins.
    for (auto& c : CtlCommands())
        if (name == c.name) command = &c;
    if (!command) return CtlFail("unknown command '" + name + "' (devicectl --help lists them)");
    // Answered before the phone is looked for, so a command's help works with no phone running.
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
