// main() of every program: the command line comes from VEYRA_CMDLINE when the phone
// started the program, else from the host's arguments joined by blanks (an argument
// with a blank is quoted); the show command from VEYRA_SHOWCMD (default SW_SHOW).
#include "entry/entry.h"

#include "text/utf.h"

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    std::string line;
    if (const char* env = getenv("VEYRA_CMDLINE")) {
        line = env;
    } else {
        for (int k = 1; k < argc; k++) {
            std::string a = argv[k];
            if (!line.empty()) line += ' ';
            line += a.find(' ') != std::string::npos ? "\"" + a + "\"" : a;
        }
    }
    int show = 5; // SW_SHOW
    if (const char* env = getenv("VEYRA_SHOWCMD")) show = atoi(env);
    std::u16string wide = Utf8ToUtf16(line);
    return WinMain(ENTRY_INSTANCE, 0, wide.data(), show);
}
