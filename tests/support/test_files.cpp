/*
 * Gives tests temporary folders, file reading and shell commands. A folder that cannot be made or
 * a file that cannot be read comes back as an empty string, a command that could not run as -1.
 */
#include "test_files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

std::string TestTempRoot() {
    for (const char* name : {"TEST_TMPDIR", "TMPDIR"}) {
        const char* v = getenv(name);
        // A variable that is set but empty is passed over like one that is not set.
        if (v && *v) return v;
    }
    return "/tmp";
}

std::string TestMakeTempFolder(const std::string& what) {
    std::string root = TestTempRoot();
    std::error_code ec;
    std::filesystem::create_directories(root, ec);
    std::string tmpl = root + "/veyra-" + what + "-XXXXXX";
    // mkdtemp writes the real name over the X's in place, so tmpl is the finished path afterwards.
    if (!mkdtemp(tmpl.data())) return "";
    return tmpl;
}

void TestRemoveFolder(const std::string& folder) {
    if (folder.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> WholeLines(const std::string& path) {
    std::string text = FileBytes(path);
    std::vector<std::string> lines;
    size_t start = 0;
    // The text "a\nb" yields only "a", since the search finds no newline after b.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

int RunShellCommand(const std::string& command, std::string* output) {
    FILE* p = popen(command.c_str(), "r");
    if (!p) return -1;
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        text.append(buffer, n);
    int status = pclose(p);
    if (output) *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
