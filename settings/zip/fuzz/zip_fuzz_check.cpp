/*
 * Runs one fuzz input through the zip reader and checks what it leaves on disk. ZipFuzzOne empties
 * the base folder, writes the bytes as an archive, opens it, looks entries up and extracts each
 * one it can. It collects the extracted names, and CheckTree needs them to tell a leftover
 * temporary file from an entry of that name. Any broken rule ends in Check, whose abort makes the
 * fuzzer report the input.
 */
#include "zip_fuzz_check.h"

#include "file/files.h"
#include "kernel/handle.h"
#include "text/utf.h"
#include "zip_reader.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "zip fuzz: %s\n", what);
        std::abort();
    }
}

void WriteInput(const uint8_t* data, size_t size) {
    HANDLE f = CreateFileW(u"\\in.zip", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, 0);
    Check(f != INVALID_HANDLE_VALUE, "cannot write the input");
    DWORD done = 0;
    Check(WriteFile(f, data, DWORD(size), &done, nullptr) && done == size, "short write");
    CloseHandle(f);
}

std::string Lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool IsTemporaryName(const std::string& name) {
    std::string n = Lower(name);
    // The length test keeps the offset of the last four characters in range and the two parts from
    // overlapping; "~ZIP12.TMP" matches.
    return n.size() >= 8 && n.rfind("~zip", 0) == 0 && n.compare(n.size() - 4, 4, ".tmp") == 0;
}

// extracted: the last components of the names extracted, lower case; an entry may well be
// called like a temporary file.
void CheckTree(const std::string& dir, const std::set<std::string>& extracted) {
    for (const auto& e : fs::directory_iterator(dir + "/fs")) {
        std::string name = e.path().filename().string();
        Check(name == "in.zip" || name == "base", "something outside the base folder");
    }
    // The base folder may not exist if nothing was extracted; with an error code the iterator is
    // then simply at its end.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir + "/fs/base", ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        Check(!IsTemporaryName(name) || extracted.count(Lower(name)) != 0,
              "a temporary file was left");
        Check(!it->is_symlink(), "a link was made");
        if (it->is_regular_file()) Check(it->file_size() <= (16u << 20), "a file over 16 MiB");
    }
}

} // namespace

void ZipFuzzOne(const std::string& dir, const uint8_t* data, size_t size) {
    std::error_code ec;
    // Files of an earlier input would otherwise be judged against this input's names.
    fs::remove_all(dir + "/fs/base", ec);
    WriteInput(data, size);
    std::set<std::string> extracted;
    ZipHandle* h = ZipReaderOpenFile(u"\\in.zip", nullptr);
    if (h) {
        ZipReaderSetBaseDir(h, u"\\base");
        ZipEntryInfo info;
        ZipReaderGetEntry(h, -1, &info);
        // Entry -1 asks about the archive as a whole, and its index field then holds the number of
        // entries.
        int count = info.index;
        for (int i = 0; i < count; ++i)
            ZipReaderGetEntry(h, i, &info);
        int index = 0;
        for (const char16_t* name : {u"theme.reg", u"gfx/knob.png"})
            for (DWORD flags : {0u, 1u})
                ZipReaderFindEntry(h, name, flags, &index, &info);
        for (int i = 0; i < count; ++i) {
            if (ZipReaderGetEntry(h, i, &info) != ZipSuccess) continue;
            if (ZipReaderExtractToFile(h, i, info.name) != ZipSuccess) continue;
            std::string name = Utf16ToUtf8(info.name);
            size_t cut = name.find_last_of("\\/");
            // Only the last component is kept, since CheckTree compares bare file names:
            // "gfx/Knob.png" is stored as "knob.png".
            extracted.insert(Lower(cut == std::string::npos ? name : name.substr(cut + 1)));
        }
        ZipReaderClose(h);
    }
    CheckTree(dir, extracted);
}
