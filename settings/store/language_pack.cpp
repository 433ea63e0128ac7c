/*
 * Supplies the language names for the settings page and replaces lang.ini with one language's file
 * from the zip pack. A change matches the name against LanguageTable, extracts the pack entry to a
 * temporary file, reads that back whole, checks its UTF-16 content and only then exchanges the
 * files by renaming. Once the pack path is known, each failure goes to the settings log whether or
 * not debugging is on. LanguageRows works apart from this, pairing each table name with a display
 * name.
 */
#include "language_pack.h"

#include "settings_log.h"
#include "store_values.h"

#include "folder_tree.h"
#include "theme_swap.h"
#include "zip_reader.h"

#include "common/lang.h"
#include "common/log.h"
#include "file/files.h"
#include "kernel/handle.h"
#include "text/wprintf.h"
#include "text/wstring.h"

#include <vector>

// The English spelling is data, not just a label: "Serbian Cyrilic" yields the key "l_Serbian
// Cyrilic=" and the entry "lang.Serbian Cyrilic.ini". Changing a spelling here therefore changes
// both lookups. Row order is the order LanguageRows returns.
const LanguageRow LanguageTable[LANGUAGE_COUNT] = {
    {u"Afrikaans", u"Afrikaans"},
    {u"Arabic", u"Arabic"},
    {u"Bulgarian", u"български език"},
    {u"Catalan", u"Català"},
    {u"ChineseSimplified", u"简体中文"},
    {u"ChineseTraditional", u"繁體中文"},
    {u"Croatian", u"Hrvatski"},
    {u"Czech", u"Čeština"},
    {u"Danish", u"Dansk"},
    {u"Dutch", u"Nederlands"},
    {u"English", u"English"},
    {u"Finnish", u"Suomi"},
    {u"French", u"Français"},
    {u"FYROM", u"FYROM"},
    {u"German", u"Deutsch"},
    {u"Greek", u"Ελληνικά"},
    {u"Hebrew", u"Hebrew"},
    {u"Hungarian", u"Magyar"},
    {u"Indonesian", u"Bahasa Indonesia"},
    {u"Italian", u"Italiano"},
    {u"Japanese", u"日本語"},
    {u"Korean", u"Korean"},
    {u"Lithuanian", u"Lietuvių kalba"},
    {u"Norwegian", u"Norsk"},
    {u"Persian", u"Persian"},
    {u"Polish", u"Polski"},
    {u"Portuguese", u"Português"},
    {u"PortugueseBR", u"Português BR"},
    {u"Romanian", u"Română"},
    {u"Russian", u"Русский"},
    {u"Serbian", u"Srpski jezik"},
    {u"Serbian Cyrilic", u"Српски језик"},
    {u"Slovak", u"Slovenčina"},
    {u"Slovenian", u"Slovenščina"},
    {u"Spanish", u"Español"},
    {u"Swedish", u"Svenska"},
    {u"Thai", u"Thai"},
    {u"Turkish", u"Türkçe"},
    {u"Ukrainian", u"Украї\u0301нська"},
    {u"Vietnamese", u"Tiếng Việt"},
};

namespace {

// b defaults to an empty text, so a format with a single %s can use the same call; the surplus
// argument is ignored.
void LogAlways(LPCWSTR format, LPCWSTR a, LPCWSTR b = u"") {
    WCHAR line[MAX_PATH];
    _snwprintf(line, MAX_PATH, format, a, b);
    WriteSettingsLogLine(g_settings_log, line);
}

// All or nothing: a missing file, one over the limit or a short read gives false. An empty file
// succeeds with an empty vector, without calling ReadFile.
bool ReadWhole(LPCWSTR path, std::vector<BYTE>* bytes) {
    HANDLE f = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, 0);
    if (!f || f == INVALID_HANDLE_VALUE) return false;
    DWORD size = GetFileSize(f, nullptr);
    // 0xFFFFFFFF is GetFileSize's failure value. The limit is tested before the resize, so an
    // oversized file never causes the allocation.
    bool ok = size != 0xFFFFFFFF && size <= LANGUAGE_FILE_MAX;
    if (ok) {
        bytes->resize(size);
        DWORD got = 0;
        ok = size == 0 || (ReadFile(f, bytes->data(), size, &got, nullptr) && got == size);
    }
    CloseHandle(f);
    return ok;
}

} // namespace

std::vector<std::pair<std::u16string, std::u16string>> LanguageRows(FILE* lang) {
    std::vector<std::pair<std::u16string, std::u16string>> rows;
    for (const LanguageRow& row : LanguageTable) {
        WCHAR key[64], shown[MAX_PATH];
        _snwprintf(key, 64, u"l_%s=", row.english);
        ReadLangString(lang, key, shown, row.native, MAX_PATH);
        rows.emplace_back(row.english, shown);
    }
    return rows;
}

bool LanguageFileAcceptable(const BYTE* bytes, size_t size) {
    if (size > LANGUAGE_FILE_MAX || size % 2) return false;
    size_t units = size / 2;
    for (size_t i = 0; i < units; i++) {
        // Units are little-endian: bytes 3D D8 make 0xD83D. A leading FF FE makes 0xFEFF, which
        // passes as an ordinary unit.
        char16_t c = char16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        if (c == 0) return false;
        if (c >= 0xD800 && c <= 0xDBFF) {
            // A high surrogate in the last unit is refused before the next two bytes are read, as
            // they would lie past the end.
            if (i + 1 >= units) return false;
            char16_t d = char16_t(bytes[2 * i + 2] | (bytes[2 * i + 3] << 8));
            if (d < 0xDC00 || d > 0xDFFF) return false;
            // Steps over the low half just checked; otherwise the next round would reject it as
            // unpaired. D83D DE00 thus uses up two units.
            i++;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

bool ChangeLanguageTo(LPCWSTR english) {
    const LanguageRow* row = nullptr;
    for (const LanguageRow& r : LanguageTable)
        if (english && wcscmp(r.english, english) == 0) row = &r;
    if (!row) return false; // only the table's names reach the pack
    WCHAR pack_path[MAX_PATH], entry[64], fresh[MAX_PATH], lang[MAX_PATH], old[MAX_PATH];
    _snwprintf(entry, 64, u"lang.%s.ini", row->english);
    // All four paths are built before the pack is opened, so a failure here leaves every file
    // untouched.
    if (!InstallPath(pack_path, g_store.ProgramFolder, u"VeyraLanguagePack.zip") ||
        !InstallPath(fresh, g_store.ProgramFolder, u"~lang.ini.new") ||
        !InstallPath(lang, g_store.ProgramFolder, u"lang.ini") ||
        !InstallPath(old, g_store.ProgramFolder, u"~lang.ini.old"))
        return false;
    ZipHandle* pack = ZipReaderOpenFile(pack_path, nullptr);
    if (StoreDebugOn()) WriteLog(u"ChangeLanguage %s %d", entry, pack ? 1 : 0);
    if (!pack) {
        LogAlways(u"ChangeLanguage %s: no language pack", entry);
        return false;
    }
    // Starts at -1 because the find call's own result is not looked at; an index still negative
    // means the entry was not found.
    int index = -1;
    // Extraction below gets a bare file name, so the base directory must be the folder from which
    // fresh was built; ReadWhole opens the result through fresh.
    ZipReaderSetBaseDir(pack, g_store.ProgramFolder);
    ZipReaderFindEntry(pack, entry, 1, &index, nullptr);
    if (StoreDebugOn()) WriteLog(u"ChangeLanguage %s %d", entry, index);
    // Removes a leftover of an earlier attempt, so that the file checked below comes from this
    // extraction.
    DeleteFileW(fresh);
    // ZipSuccess only fills r when there is no entry; the index test below returns before r is
    // looked at.
    ZipResult r = index >= 0 ? ZipReaderExtractToFile(pack, index, u"~lang.ini.new") : ZipSuccess;
    ZipReaderClose(pack);
    if (index < 0) {
        LogAlways(u"ChangeLanguage %s: not in the pack", entry);
        return false;
    }
    std::vector<BYTE> bytes;
    if (r != ZipSuccess || !ReadWhole(fresh, &bytes) ||
        !LanguageFileAcceptable(bytes.data(), bytes.size())) {
        DeleteFileW(fresh);
        LogAlways(u"ChangeLanguage %s: %s", entry,
                  r != ZipSuccess ? u"damaged entry" : u"not a language file");
        return false;
    }
    // lang.ini goes aside, the new file in its place, and back if that fails.
    DeleteFileW(old);
    // Remembers whether there was a lang.ini at all: without one, nothing is moved aside and
    // nothing is put back.
    bool had = IsFilePath(lang);
    // MoveFileW does not overwrite an existing target. That is why the old backup is deleted first
    // and lang.ini must be out of the way before the new file takes its name.
    if (had && !MoveFileW(lang, old)) {
        DeleteFileW(fresh);
        LogAlways(u"ChangeLanguage %s: %s", entry, u"lang.ini in use");
        return false;
    }
    if (!MoveFileW(fresh, lang)) {
        if (had) MoveFileW(old, lang);
        DeleteFileW(fresh);
        LogAlways(u"ChangeLanguage %s: %s", entry, u"lang.ini not replaced");
        return false;
    }
    // The backup goes only once the new file is in place; until then it is what the step above
    // restores from.
    DeleteFileW(old);
    return true;
}
