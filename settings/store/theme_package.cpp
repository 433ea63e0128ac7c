/*
 * Sorts the entries of a theme archive by what a load may take from them, and publishes a job's
 * progress and state. WalkThemeArchive fills the entry list and sets apart theme.reg and gfx
 * pictures; ClassifyClockEntries then turns matching skipped entries into clock files, so it has
 * to run on the walk's result. CheckThemeArchive looks for the required pictures in that list.
 * Progress and state live in the shared g_theme_job, and the setters call the hooks only when a
 * value changes.
 */
#include "theme_package.h"

#include "theme_files.h"
#include "zip_reader.h"

#include "common/log.h"
#include "text/utf.h"
#include "text/wstring.h"

namespace {

bool Separator(char16_t c) {
    return c == u'/' || c == u'\\';
}

// "gfx/a.png" gives {"gfx", "a.png"}, while "a//b" gives {"a", "", "b"} and sets empty_part. An
// empty name still yields one part, itself empty.
std::vector<std::u16string> Components(const std::u16string& name, bool* empty_part) {
    std::vector<std::u16string> parts(1);
    *empty_part = false;
    for (char16_t c : name) {
        if (Separator(c))
            parts.emplace_back();
        else
            parts.back() += c;
    }
    for (const std::u16string& p : parts)
        if (p.empty()) *empty_part = true;
    return parts;
}

bool SameText(const std::u16string& a, const WCHAR* b) {
    return _wcsicmp(a.c_str(), b) == 0;
}

bool IsPictureName(const std::u16string& name) {
    static const WCHAR* const kExtensions[] = {u".png", u".jpg", u".jpeg", u".gif", u".bmp"};
    for (const WCHAR* ext : kExtensions) {
        size_t n = wcslen(ext);
        // The strict comparison refuses a bare extension: ".png" has length 4, which is not
        // greater than 4.
        if (name.size() > n && _wcsicmp(name.c_str() + name.size() - n, ext) == 0) return true;
    }
    return false;
}

// Makes a comparison key, so "GFX\A.png" and "gfx/a.png" both become "gfx/a.png". Only A to Z
// change case.
std::u16string Folded(const std::u16string& s) {
    std::u16string out = s;
    for (char16_t& c : out) {
        if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
        if (c == u'\\') c = u'/';
    }
    return out;
}

// The clock folder's name without its backslash, or empty.
std::u16string ClockName(LPCWSTR clock_path) {
    std::u16string s = clock_path ? clock_path : u"";
    if (!s.empty() && s.back() == u'\\') s.pop_back();
    return s;
}

} // namespace

void (*g_theme_milestone_hook)(ThemeMilestone m) = nullptr;
void (*g_theme_progress_hook)(double progress) = nullptr;
void (*g_theme_state_hook)(BYTE state) = nullptr;

void SetThemeProgress(double progress) {
    // The exchange stores the new value and returns the old one in a single step, so a repeated
    // value doesn't call the hook again.
    double before = g_theme_job.ThemeProgress.exchange(progress);
    if (g_theme_progress_hook && before != progress) g_theme_progress_hook(progress);
}

void SetThemeState(BYTE state) {
    BYTE before = g_theme_job.ThemeJobState.exchange(state);
    if (g_theme_state_hook && before != state) g_theme_state_hook(state);
}

const char* ThemeMilestoneName(ThemeMilestone m) {
    // Indexed by the enum's value, so the order here must follow ThemeMilestone.
    static const char* const names[] = {"checked",   "staged",  "verified",
                                        "moved-old", "swapped", "imported"};
    return names[(int)m];
}

bool WalkThemeArchive(ZipHandle* reader, std::vector<ThemeEntry>* entries, std::u16string* reason) {
    entries->clear();
    ZipEntryInfo info{};
    // Index -1 asks about the archive as a whole; the entry count comes back in info.index.
    if (ZipReaderGetEntry(reader, -1, &info) != ZipSuccess) {
        WCHAR text[128];
        ZipResultText(ZipLastResult, text, 128);
        *reason = text;
        return false;
    }
    int count = info.index;
    std::vector<std::u16string> seen;
    for (int i = 0; i < count; i++) {
        if (ZipReaderGetEntry(reader, i, &info) != ZipSuccess) {
            *reason = u"entry " + Utf8ToUtf16(std::to_string(i));
            return false;
        }
        // Entries start as Skip, so a name that matches no rule below stays in the list but is not
        // taken.
        ThemeEntry e{i, info.name, ThemeEntryUse::Skip, {}};
        if (info.nameChanged) {
            *reason = e.name;
            return false;
        }
        std::u16string folded = Folded(e.name);
        for (const std::u16string& s : seen)
            if (s == folded) {
                *reason = e.name;
                return false;
            }
        seen.push_back(folded);
        // An empty name is treated as ending in a separator, so it counts as a folder. Folders
        // leave before the component check because their trailing separator would give an empty
        // last part.
        if ((info.attributes & 0x10) || Separator(e.name.empty() ? u'/' : e.name.back())) {
            e.use = ThemeEntryUse::Folder;
            entries->push_back(e);
            continue;
        }
        bool empty_part = false;
        std::vector<std::u16string> parts = Components(e.name, &empty_part);
        if (empty_part) {
            *reason = e.name;
            return false;
        }
        if (parts.size() == 1 && SameText(parts[0], u"theme.reg")) {
            e.use = ThemeEntryUse::ThemeReg;
        } else if (parts.size() == 2 && SameText(parts[0], u"gfx") && IsPictureName(parts[1])) {
            e.use = ThemeEntryUse::Picture;
            e.target = parts[1];
        }
        entries->push_back(e);
    }
    return true;
}

void ClassifyClockEntries(std::vector<ThemeEntry>* entries, LPCWSTR clock_path,
                          LPCWSTR clock2_path) {
    std::u16string clocks[2] = {ClockName(clock_path), ClockName(clock2_path)};
    for (ThemeEntry& e : *entries) {
        if (e.use != ThemeEntryUse::Skip) continue;
        // The flag is not read here, since the walk has already refused names with empty parts.
        bool empty_part = false;
        std::vector<std::u16string> parts = Components(e.name, &empty_part);
        if (parts.size() != 3 || !SameText(parts[0], u"gfx")) continue;
        for (const std::u16string& clock : clocks) {
            if (clock.empty() || !SameText(parts[1], clock.c_str())) continue;
            e.use = ThemeEntryUse::Clock;
            // With the setting "Round\", the entry "gfx/ROUND/hand.png" gets the target
            // "Round\hand.png". If both settings name the same folder, the first one is used.
            e.target = clock + u"\\" + parts[2];
            break;
        }
    }
}

std::u16string CheckThemeArchive(const std::vector<ThemeEntry>& entries, double from, double to) {
    double step = (to - from) / THEME_FILE_COUNT;
    double progress = from;
    for (const WCHAR* name : kThemeFiles) {
        bool found = false;
        for (const ThemeEntry& e : entries)
            if (e.use == ThemeEntryUse::Picture && SameText(e.target, name)) found = true;
        if (!found) return u"gfx/" + std::u16string(name);
        progress += step;
        SetThemeProgress(progress);
        // Stopping here also returns an empty string, so the caller must look at LoadFailed before
        // taking that as a complete set.
        if (g_theme_job.LoadFailed) break;
    }
    return {};
}
