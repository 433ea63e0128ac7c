// theme-gen: rasterises the default theme's SVG sources into the two installable sets, or
// draws a contact sheet of the sets already built.
//   theme-gen --src SVG_DIR --out OUT_DIR        writes OUT_DIR/k1 and OUT_DIR/k2
//   theme-gen --out OUT_DIR --sheet FILE.png     one PNG of every picture at both scales
#include "build_set.h"
#include "contact_sheet.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    std::string source_dir, out_dir, sheet;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--src"))
            source_dir = argv[i + 1];
        else if (!std::strcmp(argv[i], "--out"))
            out_dir = argv[i + 1];
        else if (!std::strcmp(argv[i], "--sheet"))
            sheet = argv[i + 1];
        else {
            std::fprintf(stderr, "theme-gen: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    if (out_dir.empty() || source_dir.empty() == sheet.empty()) {
        std::fprintf(stderr, "usage: theme-gen --src SVG_DIR --out OUT_DIR\n"
                             "       theme-gen --out OUT_DIR --sheet FILE.png\n");
        return 2;
    }
    if (!sheet.empty()) {
        std::string error;
        if (!theme::write_contact_sheet(out_dir, sheet, error)) {
            std::fprintf(stderr, "theme-gen: %s\n", error.c_str());
            return 1;
        }
        std::printf("theme-gen: contact sheet %s\n", sheet.c_str());
        return 0;
    }
    std::vector<std::string> problems = theme::build_sets(source_dir, out_dir);
    for (const std::string& p : problems)
        std::fprintf(stderr, "theme-gen: %s\n", p.c_str());
    return problems.empty() ? 0 : 1;
}
