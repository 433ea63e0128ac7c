// Tries the archive reader and writer on a phone folder ($VEYRA_DEVICE), with phone paths.
//   zip_probe list ARCHIVE             prints every entry
//   zip_probe extract ARCHIVE FOLDER   extracts every entry to its own name under FOLDER
//   zip_probe pack ARCHIVE FOLDER      adds every file below FOLDER, named from FOLDER's
//                                      parent on with "/", as the theme save does
// Each call's result is printed as code and text.
#include "file/find.h"
#include "text/utf.h"
#include "time/time.h"
#include "zip_reader.h"
#include "zip_writer.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Runs the archive reader and writer from the command line and prints what each call gave. main
// turns the arguments into UTF-16 and picks List, which also extracts when it gets a folder, or
// Pack, which walks a folder through PackFolder. Both report through Result, and a failed open or
// create is read from the reader's or writer's global last result, because the call itself returns
// only a null handle. The exit code is 0 when all went well, 1 when a call failed and 2 for bad
// arguments.
std::string U8(const std::u16string& s) {
    return Utf16ToUtf8(s);
}

// Reader results go through the wide form of ZipResultText and writer results through the narrow
// one, as the two forms don't give the same text for every code.
void Result(const char* call, ZipResult r, bool writer = false) {
    std::string text;
    if (writer) {
        char buffer[80];
        ZipResultText(r, buffer, sizeof buffer);
        text = buffer;
    } else {
        WCHAR buffer[80];
        ZipResultText(r, buffer, 80);
        text = Utf16ToUtf8(buffer);
    }
    std::printf("%s: 0x%08X %s\n", call, r, text.c_str());
}

std::string Time(const FILETIME& ft) {
    SYSTEMTIME st;
    // A zero time would convert to a date in 1601, so it is caught first and shown as "-", as is a
    // time that can't be converted.
    if ((ft.dwLowDateTime == 0 && ft.dwHighDateTime == 0) || !FileTimeToSystemTime(&ft, &st))
        return "-";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04u-%02u-%02u %02u:%02u:%02u", st.wYear, st.wMonth,
                  st.wDay, st.wHour, st.wMinute, st.wSecond);
    return buffer;
}

void PrintEntry(const ZipEntryInfo& e) {
    std::printf("%d %s attributes 0x%02X modified %s accessed %s created %s size %d packed %d\n",
                e.index, Utf16ToUtf8(e.name).c_str(), e.attributes,
                Time(e.modificationTime).c_str(), Time(e.accessTime).c_str(),
                Time(e.creationTime).c_str(), e.uncompressedSize, e.compressedSize);
}

ZipHandle* Open(const std::u16string& archive) {
    ZipHandle* h = ZipReaderOpenFile(archive.c_str(), nullptr);
    // The global must be read before another reader call can overwrite it.
    Result("open", g_zipReaderLastResult.load());
    return h;
}

int List(const std::u16string& archive, const std::u16string* folder) {
    ZipHandle* h = Open(archive);
    if (!h) return 1;
    if (folder) Result("base", ZipReaderSetBaseDir(h, folder->c_str()));
    ZipEntryInfo info;
    // Index -1 describes no entry: it puts the number of entries into info.index, which the loop
    // below then overwrites with each entry's own.
    ZipReaderGetEntry(h, -1, &info);
    int count = info.index;
    std::printf("entries %d\n", count);
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        ZipResult r = ZipReaderGetEntry(h, i, &info);
        if (r != ZipSuccess) {
            Result("entry", r);
            ++failed;
            // A bad entry is counted and passed over, so the ones after it are still listed and
            // extracted.
            continue;
        }
        PrintEntry(info);
        if (folder) {
            // The name goes back to the reader as it was reported, so the file lands below the
            // base folder set above.
            r = ZipReaderExtractToFile(h, i, info.name);
            Result("extract", r);
            failed += r != ZipSuccess;
        }
    }
    Result("close", ZipReaderClose(h));
    return failed ? 1 : 0;
}

// Adds the files below folder + rel, rel being the archive name's folder part.
int PackFolder(ZipHandle* w, const std::u16string& parent, const std::u16string& rel) {
    WIN32_FIND_DATAW fd;
    // For parent "\Storage" and rel "\Theme\gfx" this searches "\Storage\Theme\gfx\*".
    std::u16string pattern = parent + rel + u"\\*";
    HANDLE find = FindFirstFileW(pattern.c_str(), &fd);
    // A search that can't start counts as an empty folder, not as a failure.
    if (find == INVALID_HANDLE_VALUE) return 0;
    int failed = 0;
    do {
        std::u16string name = rel + u"\\" + fd.cFileName;
        if (fd.dwFileAttributes & 0x10) {
            failed += PackFolder(w, parent, name);
            // In a do-while loop, continue still runs the condition, so the search moves on to the
            // next file.
            continue;
        }
        // name begins with a separator, which the entry name must not have: "\Theme\gfx\a.png"
        // becomes "Theme/gfx/a.png".
        std::u16string entry = name.substr(1);
        for (char16_t& c : entry)
            if (c == u'\\') c = u'/';
        ZipResult r = ZipWriterAddFile(w, entry.c_str(), (parent + name).c_str());
        std::printf("add %s: 0x%08X\n", U8(entry).c_str(), r);
        failed += r != ZipSuccess;
    } while (FindNextFileW(find, &fd));
    FindClose(find);
    return failed;
}

int Pack(const std::u16string& archive, std::u16string folder) {
    // Trailing separators go first, or the last part would come out empty. A lone "\" is kept.
    while (folder.size() > 1 && (folder.back() == u'\\' || folder.back() == u'/'))
        folder.pop_back();
    size_t cut = folder.find_last_of(u"\\/");
    // "\Storage\Theme" splits into parent "\Storage" and last "\Theme", so entry names start with
    // "Theme/". A bare "Theme" has an empty parent and gets its "\" added below, since PackFolder
    // cuts one character off the front.
    std::u16string parent = cut == std::u16string::npos ? u"" : folder.substr(0, cut);
    std::u16string last = folder.substr(cut == std::u16string::npos ? 0 : cut);
    if (last.empty() || (last[0] != u'\\' && last[0] != u'/')) last = u"\\" + last;
    ZipHandle* w = ZipWriterCreateFile(archive.c_str(), nullptr);
    Result("create", g_zipWriterLastResult.load(), true);
    if (!w) return 1;
    int failed = PackFolder(w, parent, last);
    Result("close", ZipWriterClose(w), true);
    // The writer's last result is read after the close, so an archive that fails while being
    // finished also gives exit code 1.
    return failed || g_zipWriterLastResult.load() != ZipSuccess ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: zip_probe list ARCHIVE | extract ARCHIVE FOLDER | "
                             "pack ARCHIVE FOLDER\n");
        return 2;
    }
    std::u16string archive = Utf8ToUtf16(argv[2]);
    if (std::strcmp(argv[1], "list") == 0) return List(archive, nullptr);
    // list needs no folder and has returned by now; the other two commands do.
    if (argc < 4) return 2;
    std::u16string folder = Utf8ToUtf16(argv[3]);
    if (std::strcmp(argv[1], "extract") == 0) return List(archive, &folder);
    if (std::strcmp(argv[1], "pack") == 0) return Pack(archive, folder);
    return 2;
}
