/*
 * Expands the constant tables into one flat list with every source path filled in, so that users
 * need not know about families or null sources.
 */
#include "picture_table.h"

#include <sstream>

namespace theme {

namespace {

std::string with_svg_extension(const std::string& path) {
    // Cuts at the last dot: "gfx/clock/C.png" gives "gfx/clock/C.svg".
    return path.substr(0, path.rfind('.')) + ".svg";
}

std::string replace_key(const char* pattern, const std::string& key) {
    std::string text = pattern;
    size_t at = text.find("%s");
    // Replaces the first "%s" alone; a pattern without one comes back unchanged.
    if (at != std::string::npos) text.replace(at, 2, key);
    return text;
}

} // namespace

std::vector<PictureFile> all_pictures() {
    std::vector<PictureFile> files;
    for (const Picture& p : kPictures) {
        files.push_back({p.path, p.source ? p.source : with_svg_extension(p.path), p.width,
                         p.height, p.frames, p.flags});
    }
    for (const PictureFamily& f : kFamilies) {
        std::istringstream keys(f.keys);
        std::string key;
        while (keys >> key) {
            std::string path = replace_key(f.path, key);
            std::string source = f.source ? replace_key(f.source, key) : with_svg_extension(path);
            // Family members always have one frame.
            files.push_back({path, source, f.width, f.height, 1, f.flags});
        }
    }
    return files;
}

std::string scale_folder(int scale) {
    return "k" + std::to_string(scale);
}

} // namespace theme
