// TextList: the scrolling list of the Language and Exceptions pages. Only the rows in view
// exist as rendered Images, in a ring refilled as the list scrolls, so a long list costs
// no more pictures than fit on the screen.
#pragma once

#include "base/types.h"
#include "common/display.h"
#include "common/image.h"

#include <string>
#include <utility>
#include <vector>

class TextList {
  public:
    TextList();
    ~TextList();
    TextList(const TextList&) = delete;
    TextList& operator=(const TextList&) = delete;

    void Init(Display* display, LONG width, LONG row_height, LONG clip_top, LONG font_height,
              COLORREF text_colour, COLORREF background_colour, LONG x_origin, LONG y_origin,
              LONG thumb_left, LONG thumb_right, COLORREF selection_colour);
    void SetRect(LONG left, LONG top, LONG right, LONG bottom);
    void Clear();
    void AddItem(LPCWSTR value_text, LPCWSTR display_text);
    // Removes the first item whose value text equals text, ignoring case. The list is not
    // laid out again.
    bool RemoveItem(LPCWSTR text);
    void Layout(LONG count);
    // The rows for a scroll distance s >= 0 (pixels the list moved up).
    void RenderRows(LONG s);
    void Draw(LONG scroll_offset, double fling_velocity);
    bool PenDown(LONG x, LONG y, LONG scroll_offset);
    bool PenMove(LONG x, LONG y, LONG scroll_offset);
    // True for a tap on the selected row; its display text goes to buffer.
    bool PenUp(LONG x, LONG y, WCHAR* buffer, size_t size);
    void ClearSelection();
    // The selected row's value text; false when nothing is selected.
    bool GetSelectedText(WCHAR* buffer, size_t size) const;
    bool LoadRowIcon(LPCWSTR path);
    bool IsNearPenDown(LONG x, LONG y) const;
    static HFONT CreateRowFont(LONG height, LONG weight);

    LONG width = 0;
    LONG row_height = 1;
    LONG clip_top = 0;
    LONG font_height = 0;
    LONG x_origin = 0, y_origin = 0;
    LONG visible_height = 0;
    LONG content_height = 0;
    RECT rect{};
    LONG selected_row = -1;
    POINT pen_down_point{};
    DWORD pen_down_tick = 0;
    COLORREF text_colour = 0, background_colour = 0;
    WORD separator_colour = 0;
    LONG first_ring_slot = -1;
    LONG rows_in_view = 1;
    LONG first_rendered_item = 0;
    LONG ring_size = 0;
    LONG item_count = 0;
    LONG thumb_left = 0, thumb_right = 0;
    LONG thumb_length = 0;
    BYTE pressed = 0;
    BYTE scrollable = 0;
    BYTE icon_loaded = 0;
    BYTE thumb_alpha = 0;
    Display* display = nullptr;
    Brush selection_brush, thumb_brush;
    Image icon;
    Image* ring = nullptr; // ring_size + 1 Images
    // (value text, display text): the row shows the display text, the owner acts on the
    // value text.
    std::vector<std::pair<std::u16string, std::u16string>> items;
    // Row Images rendered since the list was made; lets a caller see what a scroll cost.
    DWORD rendered_rows = 0;

  private:
    void RenderRow(LONG slot, LONG item, HFONT font);
};
