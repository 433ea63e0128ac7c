// CreateProcessW and ShellExecuteEx: the phone decides what a target is and starts it.
#include "process/process.h"

#include "ipc/link.h"
#include "process/process_ops.h"

#include <string>

namespace {

// Turns the two Windows start calls into one phone request, and the reply into each call's own way
// of reporting. Both check their arguments, then StartOnPhone sends OP_PROC_START and returns a
// StartResult. Its error starts as ERROR_DEVICE_NOT_CONNECTED, so a call that gets no reply
// already carries its failure. Handles and the pid are passed on only after ERROR_SUCCESS, and may
// be zero even then.
struct StartResult {
    DWORD error = ERROR_DEVICE_NOT_CONNECTED;
    bool launched = false;
    DWORD pid = 0;
    HANDLE process = 0;
    HANDLE thread = 0;
};

std::u16string Text(LPCWSTR s) {
    return s ? std::u16string(s) : std::u16string();
}

StartResult StartOnPhone(ProcStartHow how, const std::u16string& file,
                         const std::u16string& parameters, const std::u16string& verb, int show,
                         bool want_handles) {
    WireWriter w;
    ProcPutStart(w, ProcStart{how, file, parameters, verb, (uint32_t)show, want_handles ? 1u : 0u});
    std::vector<uint8_t> reply;
    StartResult r;
    if (!LinkCall(OP_PROC_START, w, reply)) return r;
    WireReader in = WireReaderOf(reply);
    ProcStartResult s = ProcGetStartResult(in);
    // A reply that cannot be decoded is a failure, whatever error number was read from it.
    r.error = in.ok ? s.error : (uint32_t)ERROR_INVALID_FUNCTION;
    r.launched = s.launched != 0;
    r.pid = s.pid;
    r.process = s.process;
    r.thread = s.thread;
    return r;
}

// Splits "\"\\path with space\\x.exe\" -a b" or "x.exe -a" into program and parameters.
void SplitCommandLine(const std::u16string& line, std::u16string& program,
                      std::u16string& parameters) {
    // A blank line leaves both outputs as they were, and a program with nothing after it leaves
    // parameters alone, so the caller passes them in empty.
    size_t i = line.find_first_not_of(u' ');
    if (i == std::u16string::npos) return;
    size_t end;
    if (line[i] == u'"') {
        size_t close = line.find(u'"', i + 1);
        // For "\Windows\shutdown.exe" -now, quotes included, i is 0 and close is 22: program gets
        // the 21 characters between them and end is 23. Without a closing quote the rest of the
        // line is the program.
        program = line.substr(i + 1, close == std::u16string::npos ? close : close - i - 1);
        end = close == std::u16string::npos ? line.size() : close + 1;
    } else {
        end = line.find(u' ', i);
        if (end == std::u16string::npos) end = line.size();
        program = line.substr(i, end - i);
    }
    size_t rest = line.find_first_not_of(u' ', end);
    if (rest != std::u16string::npos) parameters = line.substr(rest);
}

} // namespace

BOOL CreateProcessW(LPCWSTR pszImageName, LPWSTR pszCmdLine, LPSECURITY_ATTRIBUTES,
                    LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID, LPCWSTR, LPSTARTUPINFOW,
                    LPPROCESS_INFORMATION pProcInfo) {
    std::u16string program = Text(pszImageName), parameters = Text(pszCmdLine);
    if (!pszImageName) {
        // Drops the copy of the whole line made above; otherwise a bare x.exe would also be passed
        // as its own parameter.
        parameters.clear();
        SplitCommandLine(Text(pszCmdLine), program, parameters);
    }
    if (pProcInfo) *pProcInfo = PROCESS_INFORMATION{};
    if (program.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Handles are requested only when there is a structure to return them in, since the caller
    // could not close them otherwise.
    StartResult r =
        StartOnPhone(PROC_CREATE_PROCESS, program, parameters, u"", 1, pProcInfo != nullptr);
    if (r.error != ERROR_SUCCESS) {
        SetLastError(r.error);
        return FALSE;
    }
    if (pProcInfo) {
        pProcInfo->hProcess = r.process;
        pProcInfo->hThread = r.thread;
        pProcInfo->dwProcessId = r.pid;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL ShellExecuteEx(LPSHELLEXECUTEINFO info) {
    if (!info || info->cbSize < sizeof(SHELLEXECUTEINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    info->hProcess = 0;
    bool want = (info->fMask & SEE_MASK_NOCLOSEPROCESS) != 0;
    StartResult r;
    if (!info->lpFile || !*info->lpFile)
        r.error = ERROR_FILE_NOT_FOUND;
    else
        r = StartOnPhone(PROC_SHELL_EXECUTE, info->lpFile, Text(info->lpParameters),
                         Text(info->lpVerb), info->nShow, want);
    if (r.error != ERROR_SUCCESS) {
        // These codes all stay below 33, the failure range. An error without its own case, such as
        // a missing phone, becomes SE_ERR_NOASSOC; GetLastError keeps the exact one.
        switch (r.error) {
        case ERROR_FILE_NOT_FOUND:
            info->hInstApp = SE_ERR_FNF;
            break;
        case ERROR_PATH_NOT_FOUND:
            info->hInstApp = SE_ERR_PNF;
            break;
        case ERROR_ACCESS_DENIED:
            info->hInstApp = SE_ERR_ACCESSDENIED;
            break;
        default:
            info->hInstApp = SE_ERR_NOASSOC;
        }
        SetLastError(r.error);
        return FALSE;
    }
    info->hInstApp = 42;
    if (want) info->hProcess = r.process;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
