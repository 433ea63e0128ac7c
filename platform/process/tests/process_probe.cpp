// A test-only program for the phone: started by the phone, it reports what it was given
// and what it sees. Its command line (VEYRA_CMDLINE, the parameters only) holds words:
//   report NAME  write \Temp\NAME.txt with what it was given and sees
//   linger       stay until \Temp\stop exists (at most 20 s)
//   exit N       end with exit code N
#include "file/files.h"
#include "ipc/link.h"
#include "kernel/handle.h"
#include "process/modules.h"
#include "process/process.h"
#include "system/system.h"
#include "text/utf.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <unistd.h>

static void Report(const std::string& name) {
    WCHAR module[MAX_PATH];
    GetModuleFileNameW(0, module, MAX_PATH);
    OSVERSIONINFOW v{};
    v.dwOSVersionInfoSize = sizeof v;
    GetVersionExW(&v);
    const char* cmdline = getenv("VEYRA_CMDLINE");
    const char* show = getenv("VEYRA_SHOWCMD");
    std::ostringstream s;
    s << "cmdline=" << (cmdline ? cmdline : "(none)") << "\n"
      << "module=" << Utf16ToUtf8(module) << "\n"
      << "show=" << (show ? show : "(none)") << "\n"
      << "pid=" << GetCurrentProcessId() << "\n"
      << "screen=" << GetSystemMetrics(SM_CXSCREEN) << "x" << GetSystemMetrics(SM_CYSCREEN) << "\n"
      << "build=" << v.dwBuildNumber << "\n";
    std::string text = s.str();
    // Written under another name and moved, so the test never reads half a report.
    std::u16string temp = u"\\Temp\\" + Utf8ToUtf16(name) + u".part";
    std::u16string final_name = u"\\Temp\\" + Utf8ToUtf16(name) + u".txt";
    HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, 0);
    if (h == INVALID_HANDLE_VALUE) return;
    DWORD n;
    WriteFile(h, text.data(), (DWORD)text.size(), &n, nullptr);
    CloseHandle(h);
    MoveFileW(temp.c_str(), final_name.c_str());
}

int main() {
    printf("probe running\n");
    fflush(stdout);
    const char* cmdline = getenv("VEYRA_CMDLINE");
    std::istringstream words(cmdline ? cmdline : "");
    std::string word;
    int code = 0;
    while (words >> word) {
        if (word == "report" && words >> word)
            Report(word);
        else if (word == "exit")
            words >> code;
        else if (word == "linger")
            for (int i = 0;
                 i < 2000 && GetFileAttributesW(u"\\Temp\\stop") == INVALID_FILE_ATTRIBUTES; i++)
                usleep(10000);
    }
    return code;
}
