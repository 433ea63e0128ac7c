// Replays the fuzz target's seed corpus and every finding through its checks.
#include "zip_fuzz_check.h"
#include "zip_test_support.h"

#include <filesystem>
#include <fstream>

namespace {

// Feeds each regular file of two folders, except the .md ones, through ZipFuzzOne inside the
// test's own phone folder, with the file's path in the trace, so that a failing check names its
// input.
class ZipFuzzReplay : public ZipTest {};

TEST_F(ZipFuzzReplay, CorpusAndFindings) {
    int replayed = 0;
    for (const char* folder : {VEYRA_ZIP_CORPUS, VEYRA_ZIP_FINDINGS}) {
        if (!std::filesystem::exists(folder)) continue;
        for (const auto& e : std::filesystem::directory_iterator(folder)) {
            if (!e.is_regular_file() || e.path().extension() == ".md") continue;
            SCOPED_TRACE(e.path().string());
            std::ifstream f(e.path(), std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(f)), {});
            ZipFuzzOne(phone.dir, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            ++replayed;
        }
    }
    // A missing folder is skipped, so without this a wrong path would pass with nothing replayed.
    EXPECT_GT(replayed, 0);
}

} // namespace
