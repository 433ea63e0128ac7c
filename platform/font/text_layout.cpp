/*
 * Turns a text into the lines to be drawn, working on character widths only. LayoutText first
 * strips the "&" prefixes and, for a single line, the line breaks, then measures the result once.
 * It splits that text at line breaks and passes each paragraph to a Builder, which either emits it
 * as one line or wraps it to the box. Text, widths and the marked character share one set of
 * indexes, so any change to the text must come before measuring and must move the mark along.
 */
#include "font/text_layout.h"

#include "font/font.h"

#include <numeric>

namespace {

const std::u16string kEllipsis = u"...";

int Sum(const std::vector<int>& adv, size_t from, size_t to) {
    return std::accumulate(adv.begin() + from, adv.begin() + to, 0);
}

// Removes "&" prefixes ("&&" stays one "&"); the character after a lone "&" is marked.
std::u16string StripPrefixes(std::u16string_view text, int* marked) {
    // "&File" gives "File" with mark 0, and "A&&B" gives "A&B" with no mark. An "&" at the very
    // end is kept, and of several marks the last one wins.
    std::u16string out;
    *marked = -1;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == u'&' && i + 1 < text.size()) {
            i++;
            if (text[i] != u'&') *marked = (int)out.size();
        }
        out += text[i];
    }
    return out;
}

struct Builder {
    // References to LayoutText's locals, so a Builder must not outlive that call.
    const std::u16string& text; // the whole text after prefixes
    const std::vector<int>& adv;
    int marked;
    int box_width;
    int ellipsis_width;
    std::vector<LayoutLine> lines;

    // Emits text[from, to): trailing blanks of a wrapped line do not count; a line too
    // wide ends in "..." when cut is set.
    void Emit(size_t from, size_t to, bool wrapped, bool cut) {
        if (wrapped)
            while (to > from && text[to - 1] == u' ')
                to--;
        LayoutLine line;
        int width = Sum(adv, from, to);
        if (cut && width > box_width) {
            // With characters 10 wide, dots 12 wide and a box of 50, six characters shrink to
            // three: 30 + 12 = 42. In a box narrower than the dots, the dots alone remain.
            while (to > from && Sum(adv, from, to) + ellipsis_width > box_width)
                to--;
            while (to > from && text[to - 1] == u' ')
                to--;
            line.text = text.substr(from, to - from) + kEllipsis;
            line.width = Sum(adv, from, to) + ellipsis_width;
        } else {
            line.text = text.substr(from, to - from);
            line.width = width;
        }
        // The index becomes relative to the line. A marked character that was cut away gets no
        // underline.
        if (marked >= (int)from && marked < (int)to) line.underline = marked - (int)from;
        lines.push_back(std::move(line));
    }

    // One paragraph text[from, to) broken into lines of the box's width.
    void Wrap(size_t from, size_t to, bool word_ellipsis, bool cut) {
        size_t pos = from;
        bool first = true;
        // The body runs at least once, so an empty paragraph still gives an empty line.
        do {
            if (!first)
                while (pos < to && text[pos] == u' ')
                    pos++;
            // Only blanks were left after the last break, and they must not become a line of their
            // own.
            if (!first && pos >= to) break;
            first = false;
            int w = 0;
            size_t i = pos, space = std::u16string::npos;
            while (i < to) {
                if (text[i] == u' ') space = i;
                // The first character is taken even if it is wider than the box; otherwise pos
                // would never move on.
                if (w + adv[i] > box_width && i > pos) break;
                w += adv[i];
                i++;
            }
            if (i >= to) {
                Emit(pos, to, false, cut);
                pos = to;
            } else if (text[i] == u' ') {
                Emit(pos, i, true, cut);
                pos = i;
            } else if (space != std::u16string::npos && space > pos) {
                // "ab cd" with characters 10 wide in a box of 30 stops at "c", goes back to the
                // blank and emits "ab"; "cd" follows.
                Emit(pos, space, true, cut);
                pos = space;
            } else if (word_ellipsis) {
                // A word wider than the box is cut and ends in "...".
                size_t end = i;
                while (end < to && text[end] != u' ')
                    end++;
                // The rest of the long word is dropped here, not carried to the next line.
                Emit(pos, end, true, true);
                pos = end;
            } else {
                // Broken between characters, so that no text is lost.
                Emit(pos, i, true, cut);
                pos = i;
            }
        } while (pos < to);
    }
};

} // namespace

std::vector<LayoutLine> LayoutText(std::u16string_view input, UINT format, int box_width,
                                   const AdvanceFn& advances) {
    int marked = -1;
    std::u16string text =
        (format & DT_NOPREFIX) ? std::u16string(input) : StripPrefixes(input, &marked);
    bool single = (format & DT_SINGLELINE) != 0;
    if (single) {
        // A single line shows no line breaks.
        std::u16string kept;
        // For "a", a line feed and "&b", the mark moves from 2 to 1 as the break disappears.
        int kept_marked = -1;
        for (size_t i = 0; i < text.size(); i++) {
            if (text[i] == u'\r' || text[i] == u'\n') continue;
            if ((int)i == marked) kept_marked = (int)kept.size();
            kept += text[i];
        }
        text = std::move(kept);
        marked = kept_marked;
    }
    std::vector<int> adv = advances(text);
    std::vector<int> dots = advances(kEllipsis);
    Builder b{text, adv, marked, box_width, Sum(dots, 0, dots.size()), {}};
    bool cut = (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS)) != 0;
    bool wrap = (format & DT_WORDBREAK) && !single;
    size_t start = 0;
    // The end of the text counts as a break, so the last paragraph is emitted too, and a text
    // ending in a line break gets a final empty line.
    for (size_t i = 0; i <= text.size(); i++) {
        bool end = i == text.size();
        if (!end && text[i] != u'\r' && text[i] != u'\n') continue;
        if (wrap)
            b.Wrap(start, i, (format & DT_WORD_ELLIPSIS) != 0, cut);
        else
            b.Emit(start, i, false, cut);
        // A CR followed by LF is one break, not two.
        if (!end && text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') i++;
        start = i + 1;
    }
    return b.lines;
}
