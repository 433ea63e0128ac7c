#include "font/font_engine.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <tuple>

namespace {

// Debian puts the fonts of fonts-wine outside fontconfig's folders.
const char* kExtraFontDir = "/usr/share/wine/fonts";
const char* kStandIns[] = {"Tahoma", "DejaVu Sans"};
// When the cache reaches this size it is emptied as a whole, not entry by entry.
constexpr size_t kMaxCachedGlyphs = 16384;

// An opened font file. The metrics are in font units and are scaled to pixels in FontCreate.
struct Face {
    FT_Face face = nullptr;
    std::string file;
    int units_per_em = 2048;
    int win_ascent = 0, win_descent = 0; // the metrics GDI lays lines out by
    int average_width = 0;
};

// The face chosen for a request, and the styles it lacks that Render has to imitate.
struct Resolved {
    Face* face = nullptr;
    bool synth_bold = false, synth_italic = false;
};

// The faces map owns each Face, while resolved and the glyph keys hold bare pointers to them.
// Removing a face would leave those pointers dangling.
struct Engine {
    std::mutex lock;
    FT_Library library = nullptr;
    bool fontconfig = false;
    std::map<std::string, std::unique_ptr<Face>> faces; // by file
    std::map<std::tuple<std::string, bool, bool>, Resolved> resolved;
    // Size and imitated styles are part of the key, so fonts that agree in these share glyphs, and
    // others never mix.
    std::map<std::tuple<Face*, long, bool, bool, char32_t>, std::shared_ptr<const Glyph>> glyphs;
};

// Never destroyed: fonts may be used by global objects of a program until it exits.
Engine& E() {
    static Engine* e = new Engine;
    return *e;
}

// Each library is started until it succeeds once, so a failed start is tried again at the next
// FontCreate. The extra folder is added before any matching is done.
bool Start(Engine& e) {
    if (!e.library && FT_Init_FreeType(&e.library) != 0) e.library = nullptr;
    if (!e.fontconfig && FcInit()) {
        struct stat st;
        if (stat(kExtraFontDir, &st) == 0)
            FcConfigAppFontAddDir(nullptr, (const FcChar8*)kExtraFontDir);
        e.fontconfig = true;
    }
    return e.library && e.fontconfig;
}

Face* OpenFace(Engine& e, const std::string& file, int index) {
    auto it = e.faces.find(file);
    if (it != e.faces.end()) return it->second.get();
    auto f = std::make_unique<Face>();
    if (FT_New_Face(e.library, file.c_str(), index, &f->face) != 0) return nullptr;
    f->file = file;
    f->units_per_em = f->face->units_per_EM ? f->face->units_per_EM : 2048;
    TT_OS2* os2 = (TT_OS2*)FT_Get_Sfnt_Table(f->face, FT_SFNT_OS2);
    // A font may lack the OS/2 table or leave these values at zero; then FreeType's own ascender
    // and descender are used.
    if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
        f->win_ascent = os2->usWinAscent;
        f->win_descent = os2->usWinDescent;
        f->average_width = os2->xAvgCharWidth;
    } else {
        f->win_ascent = f->face->ascender;
        // FreeType gives the descender as a negative number below the baseline, while win_descent
        // is a positive distance.
        f->win_descent = -f->face->descender;
        f->average_width = f->face->max_advance_width / 2;
    }
    // FontCreate divides by this sum, so a face without a positive cell height is refused.
    if (f->win_ascent + f->win_descent <= 0) return nullptr;
    Face* raw = f.get();
    e.faces[file] = std::move(f);
    return raw;
}

std::string Lower(const std::string& s) {
    std::string r = s;
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    return r;
}

// The installed face of family (none when fontconfig offers only a substitute).
bool Match(Engine& e, const std::string& family, bool bold, bool italic, Resolved* out) {
    FcPattern* want = FcPatternCreate();
    FcPatternAddString(want, FC_FAMILY, (const FcChar8*)family.c_str());
    FcPatternAddInteger(want, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(want, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(want, FC_SCALABLE, FcTrue);
    // fontconfig wants the configured substitutions and then the defaults applied to a pattern
    // before it is matched.
    FcConfigSubstitute(nullptr, want, FcMatchPattern);
    FcDefaultSubstitute(want);
    FcResult result;
    // fontconfig answers with the nearest font it has, whatever was asked for. The family name is
    // therefore compared below, without regard to ASCII case.
    FcPattern* got = FcFontMatch(nullptr, want, &result);
    FcPatternDestroy(want);
    if (!got) return false;
    FcChar8* got_family = nullptr;
    FcChar8* file = nullptr;
    int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    bool ok = FcPatternGetString(got, FC_FAMILY, 0, &got_family) == FcResultMatch &&
              FcPatternGetString(got, FC_FILE, 0, &file) == FcResultMatch &&
              Lower((const char*)got_family) == Lower(family);
    if (ok) {
        FcPatternGetInteger(got, FC_INDEX, 0, &index);
        FcPatternGetInteger(got, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(got, FC_SLANT, 0, &slant);
        out->face = OpenFace(e, (const char*)file, index);
        // If bold was asked for and the best face is lighter than demibold, the strokes are
        // thickened when the glyph is rendered. Italic is treated the same way when only an
        // upright face was found.
        out->synth_bold = bold && weight < FC_WEIGHT_DEMIBOLD;
        out->synth_italic = italic && slant == FC_SLANT_ROMAN;
        ok = out->face != nullptr;
    }
    // file and got_family point into this pattern, so it is released only after their last use.
    FcPatternDestroy(got);
    return ok;
}

Resolved Resolve(Engine& e, const std::string& family, bool bold, bool italic) {
    auto key = std::make_tuple(Lower(family), bold, italic);
    auto it = e.resolved.find(key);
    if (it != e.resolved.end()) return it->second;
    Resolved r;
    if (!family.empty()) Match(e, family, bold, italic, &r);
    for (const char* stand_in : kStandIns)
        if (!r.face) Match(e, stand_in, bold, italic, &r);
    e.resolved[key] = r;
    return r;
}

// The bound matters because a name that fills the array has no terminator. Characters outside
// ASCII become a question mark.
std::string Utf8Face(const WCHAR* name) {
    std::string s;
    for (int i = 0; i < LF_FACESIZE && name[i]; i++)
        s += name[i] < 0x80 ? (char)name[i] : '?';
    return s;
}

} // namespace

struct FontData {
    Resolved resolved;
    long ppem26 = 0; // the character size in 1/64 pixels
    FontMetrics metrics;
};

std::shared_ptr<FontData> FontCreate(const LOGFONTW& lf) {
    Engine& e = E();
    std::lock_guard<std::mutex> hold(e.lock);
    if (!Start(e)) return nullptr;
    // Weights are reduced to two: 600 and above asks for bold, 500 still for regular.
    bool bold = lf.lfWeight >= FW_SEMIBOLD;
    auto font = std::make_shared<FontData>();
    font->resolved = Resolve(e, Utf8Face(lf.lfFaceName), bold, lf.lfItalic != 0);
    Face* f = font->resolved.face;
    if (!f) return nullptr;
    double cell_units = f->win_ascent + f->win_descent;
    // The phone's default font is 12 points on a 96-dpi screen.
    LONG h = lf.lfHeight == 0 ? 16 : lf.lfHeight;
    double em, height;
    // With a cell of 2560 units and an em of 2048, lfHeight 20 gives a 20 pixel cell, an em of 16
    // and a leading of 4. lfHeight -20 gives an em of 20, a 25 pixel cell and a leading of 5.
    if (h > 0) {
        height = h;
        em = h * f->units_per_em / cell_units;
    } else {
        em = -(double)h;
        height = std::round(em * cell_units / f->units_per_em);
    }
    if (height > 2048) return nullptr;
    FontMetrics& m = font->metrics;
    m.height = (int)height;
    m.ascent = (int)std::lround(f->win_ascent * em / f->units_per_em);
    if (m.ascent > m.height) m.ascent = m.height;
    // The descent is what remains after the rounded ascent, so the two add up to the height
    // exactly; rounding both could be one pixel off.
    m.descent = m.height - m.ascent;
    m.internal_leading = std::max(0, (int)std::lround(height - em));
    m.ave_width = (int)std::lround(f->average_width * em / f->units_per_em);
    m.max_width = (int)std::lround(f->face->max_advance_width * em / f->units_per_em);
    m.weight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
    m.italic = lf.lfItalic != 0;
    m.underline = lf.lfUnderline != 0;
    // The size never goes below 64, which is one pixel.
    font->ppem26 = std::max(64L, std::lround(em * 64));
    return font;
}

std::shared_ptr<FontData> FontDefault() {
    // Made on the first call and shared from then on. FontCreate takes the engine's lock, which is
    // not recursive, so this must not be called with that lock held.
    static std::shared_ptr<FontData> font = [] {
        LOGFONTW lf{};
        lf.lfHeight = 16;
        lf.lfWeight = FW_NORMAL;
        const char16_t name[] = u"Tahoma";
        // The count includes the terminator.
        for (size_t i = 0; i < sizeof name / 2; i++)
            lf.lfFaceName[i] = name[i];
        return FontCreate(lf);
    }();
    return font;
}

const FontMetrics& FontMetricsOf(const FontData& font) {
    return font.metrics;
}

std::string FontFileOf(const FontData& font) {
    return font.resolved.face ? font.resolved.face->file : "";
}

namespace {

// The caller holds the lock. A character that cannot be loaded is cached too, as an empty glyph
// with no advance, so it is not tried again each time.
std::shared_ptr<const Glyph> Render(Engine& e, FontData& font, char32_t c) {
    const Resolved& r = font.resolved;
    auto key = std::make_tuple(r.face, font.ppem26, r.synth_bold, r.synth_italic, c);
    auto it = e.glyphs.find(key);
    if (it != e.glyphs.end()) return it->second;
    // Glyphs already handed out survive this, because their holders share ownership.
    if (e.glyphs.size() >= kMaxCachedGlyphs) e.glyphs.clear();
    auto g = std::make_shared<Glyph>();
    FT_Face face = r.face->face;
    // At 72 dpi a point is a pixel, so ppem26 can be passed as it is. The size is set for each new
    // glyph because fonts of different sizes share one FT_Face.
    if (FT_Set_Char_Size(face, 0, font.ppem26, 72, 72) == 0 &&
        FT_Load_Char(face, c, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) == 0) {
        FT_GlyphSlot slot = face->glyph;
        if (r.synth_italic) FT_GlyphSlot_Oblique(slot);
        if (r.synth_bold) FT_GlyphSlot_Embolden(slot);
        // Rounds 1/64 pixels to whole ones: 680 is 10.6 pixels, and (680 + 32) >> 6 gives 11. It
        // is read after the emboldening, which can widen the advance.
        g->advance = (int)((slot->advance.x + 32) >> 6);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) == 0) {
            const FT_Bitmap& b = slot->bitmap;
            g->left = slot->bitmap_left;
            g->top = slot->bitmap_top;
            g->width = (int)b.width;
            g->height = (int)b.rows;
            g->bits.resize((size_t)g->width * g->height);
            for (int y = 0; y < g->height; y++) {
                // Rows are pitch bytes apart, which can be more than the pixels need. Eight pixels
                // share a byte, leftmost in the highest bit: x = 10 is in row[1], shifted down by
                // 5.
                const uint8_t* row = b.buffer + (ptrdiff_t)y * b.pitch;
                for (int x = 0; x < g->width; x++)
                    g->bits[(size_t)y * g->width + x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
            }
        }
    }
    e.glyphs[key] = g;
    return g;
}

} // namespace

std::vector<std::shared_ptr<const Glyph>> FontGlyphs(FontData& font, const WCHAR* text, size_t n) {
    static const auto empty = std::make_shared<const Glyph>();
    std::vector<std::shared_ptr<const Glyph>> out(n);
    Engine& e = E();
    std::lock_guard<std::mutex> hold(e.lock);
    for (size_t i = 0; i < n; i++) {
        char32_t c = text[i];
        // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
        // first unit gets a glyph without advance, so the result still lines up with the text unit
        // by unit. A half without its partner is rendered as it stands.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            out[i] = empty;
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            out[++i] = Render(e, font, c);
            continue;
        }
        out[i] = Render(e, font, c);
    }
    return out;
}
