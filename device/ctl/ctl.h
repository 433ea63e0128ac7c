// devicectl: the world around the phone, as commands. Each file of this folder adds
// its commands with CTL_COMMAND; main dispatches on the first word.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

typedef std::vector<std::string> CtlArgs; // the words after the command name

struct CtlCommand {
    const char* name;
    const char* usage;               // "reg get KEY VALUE | reg set KEY VALUE TYPE DATA | ..."
    const char* summary;             // one line
    int (*run)(const CtlArgs& args); // exit status: 0 done, 1 failed
};

void CtlRegister(const CtlCommand& command);
const std::vector<CtlCommand>& CtlCommands();

struct CtlRegistrar {
    explicit CtlRegistrar(const CtlCommand& c) { CtlRegister(c); }
};
#define CTL_CONCAT2(a, b) a##b
#define CTL_CONCAT(a, b) CTL_CONCAT2(a, b)
#define CTL_COMMAND(name, usage, summary, fn)                                                      \
    static CtlRegistrar CTL_CONCAT(s_ctl_, __LINE__)(CtlCommand{name, usage, summary, fn})

// Prints "devicectl: <message>" to stderr and returns 1.
int CtlFail(const std::string& message);
// Prints the usage of the command and returns 1.
int CtlUsage(const char* name);
// Parses a whole number (decimal, or hex after 0x; a '-' in front); false when it is not
// one or does not fit.
bool CtlParseNumber(const std::string& s, long long& out);
// As CtlParseNumber, and within [lo, hi].
bool CtlParseRange(const std::string& s, long long lo, long long hi, long long& out);
// A local time as the commands take it; the forms a command accepts are CTL_DATE
// "YYYY-MM-DD", CTL_MINUTES "YYYY-MM-DDTHH:MM" and CTL_SECONDS "YYYY-MM-DDTHH:MM:SS".
// Digits only, and a real day of the Gregorian calendar; the caller bounds the year.
struct CtlTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
enum { CTL_DATE = 1, CTL_MINUTES = 2, CTL_SECONDS = 4 };
bool CtlParseTime(const std::string& s, int forms, CtlTime* out);
// A command without words that prints the phone's text answer to op; usage otherwise.
int CtlPrintReport(const CtlArgs& args, const char* name, uint32_t op);
// A command the phone's simulated programs answer (OP_APP_COMMAND): prints the phone's
// text; usage when the phone says the words do not fit.
int CtlAppCommand(const char* name, const CtlArgs& args);
