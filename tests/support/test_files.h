// Files of tests: a temporary folder of each test's own, removed when the test ends, and
// the whole lines of a file that another program may still be appending to.
#pragma once

#include <string>
#include <vector>

// Where tests make their temporary files: $TEST_TMPDIR, else $TMPDIR, else /tmp.
std::string TestTempRoot();
// A new folder "veyra-WHAT-XXXXXX" under the temporary root; empty when none could be made.
std::string TestMakeTempFolder(const std::string& what);
// Removes a folder and everything in it (an empty path does nothing).
void TestRemoveFolder(const std::string& folder);

// A folder of the test's own, so that tests running at once (or two copies of the suite)
// never write the same file; removed with all it holds when the object goes away.
struct ScopedTempFolder {
    std::string path;
    explicit ScopedTempFolder(const std::string& what = "test") : path(TestMakeTempFolder(what)) {}
    ~ScopedTempFolder() { TestRemoveFolder(path); }
    ScopedTempFolder(const ScopedTempFolder&) = delete;
    ScopedTempFolder& operator=(const ScopedTempFolder&) = delete;
    bool ok() const { return !path.empty(); }
    std::string File(const std::string& name) const { return path + "/" + name; }
};

// A whole file's bytes (empty when it cannot be read).
std::string FileBytes(const std::string& path);
// The complete lines of a text file, without their "\n": a last line that is still being
// written (no "\n" yet) is left out.
std::vector<std::string> WholeLines(const std::string& path);

// Runs command through the shell; its exit status (-1 when it could not run or did not
// exit), with what it wrote to its standard output in output.
int RunShellCommand(const std::string& command, std::string* output = nullptr);
