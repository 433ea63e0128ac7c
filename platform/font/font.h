// Fonts and text on the phone's GDI: fonts made from a LOGFONTW, the DC's text colour
// and background, DrawTextW with its layout flags, ExtTextOutW, and text measuring.
//
// Emulation: the phone's Tahoma is stood in for by a free font of the same metrics
// (Tahoma from Debian's fonts-wine, found through fontconfig), else DejaVu Sans. Glyphs
// are drawn monochrome, never smoothed: texts are drawn on a colour-keyed background,
// which would show any smoothed edge as a halo. A positive lfHeight is the cell height
// (ascent plus descent), a negative one the character height; a line of text is the cell
// height high. Every call may be made from several threads at once.
#pragma once

#include "base/types.h"

#define LF_FACESIZE 32

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define OUT_DEFAULT_PRECIS 0
#define OUT_RASTER_PRECIS 6
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define NONANTIALIASED_QUALITY 3
#define DEFAULT_PITCH 0
#define FF_DONTCARE 0

struct LOGFONTW {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
};
typedef LOGFONTW* LPLOGFONTW;

struct TEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
typedef TEXTMETRICW* LPTEXTMETRICW;

// The font (made once from lf) or 0 (ERROR_INVALID_PARAMETER). SelectObject puts it into
// a DC, DeleteObject ends it.
HFONT CreateFontIndirectW(const LOGFONTW* lf);

#define TRANSPARENT 1
#define OPAQUE 2
#define CLR_INVALID 0xFFFFFFFFu

// Each returns the previous value, or CLR_INVALID / 0 for an unknown DC. A new DC draws
// black text on an opaque white background.
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF SetBkColor(HDC dc, COLORREF colour);
int SetBkMode(HDC dc, int mode);

#define DT_TOP 0x00000000u
#define DT_LEFT 0x00000000u
#define DT_CENTER 0x00000001u
#define DT_RIGHT 0x00000002u
#define DT_VCENTER 0x00000004u
#define DT_BOTTOM 0x00000008u
#define DT_WORDBREAK 0x00000010u
#define DT_SINGLELINE 0x00000020u
#define DT_NOCLIP 0x00000100u
#define DT_CALCRECT 0x00000400u
#define DT_NOPREFIX 0x00000800u
#define DT_END_ELLIPSIS 0x00008000u
#define DT_WORD_ELLIPSIS 0x00040000u

// Lays the text out in rect by format and draws it with the DC's font, colours and
// background mode; with DT_CALCRECT only measures and sets rect's right and bottom.
// count -1: up to the terminator. Returns the height of the text: the lines times the
// line height, or with DT_VCENTER or DT_BOTTOM on a single line, the distance from
// rect's top to the bottom of the text. 0 on failure.
//
// Emulation choices: with DT_WORDBREAK a word wider than the rectangle is broken
// between characters (with DT_WORD_ELLIPSIS it is cut and ends in "..." instead);
// DT_END_ELLIPSIS and DT_WORD_ELLIPSIS cut a line too wide for the rectangle and end it
// in "..."; without DT_NOPREFIX "&x" underlines x and "&&" draws one "&"; CR and LF break
// lines unless DT_SINGLELINE, where they are not drawn.
int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format);

#define ETO_OPAQUE 0x0002u
#define ETO_CLIPPED 0x0004u

// Draws the text with its top-left corner at (x, y), each character advanced by dx[i]
// when dx is given; ETO_OPAQUE fills rect with the background colour first, ETO_CLIPPED
// keeps the drawing inside rect.
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                 const int* dx);
// The width of the text and the line height.
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size);
// As GetTextExtentPoint32W; also how many characters fit within max_extent (when fit is
// given) and the width of each prefix (when dx is given, count entries).
BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int max_extent, int* fit, int* dx,
                           SIZE* size);
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);

// The file of the face a font uses (for tests and the README's claim).
bool FontFaceFile(HFONT font, char* path, size_t size);
