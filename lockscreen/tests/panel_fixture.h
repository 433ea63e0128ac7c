// The panels' and the top band's tests: the globals on a memory display over a phone with
// the suite installed, registry values written by the test, and texts compared where
// they were stamped.
#pragma once

#include "common/text_render.h"
#include "font/font.h"
#include "gdi/gdi.h"
#include "lock_globals.h"
#include "phone_theme.h"
#include "registry/registry.h"
#include "time/time.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

inline HKEY CreateKey(HKEY root, const std::u16string& path) {
    HKEY key = 0;
    RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    return key;
}

inline void SetText(HKEY root, const std::u16string& path, LPCWSTR name,
                    const std::u16string& text) {
    HKEY key = CreateKey(root, path);
    RegSetValueExW(key, name, 0, REG_SZ, (const BYTE*)text.c_str(),
                   (DWORD)((text.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(key);
}

inline void SetRaw(HKEY root, const std::u16string& path, LPCWSTR name, DWORD type,
                   const void* data, DWORD size) {
    HKEY key = CreateKey(root, path);
    RegSetValueExW(key, name, 0, type, (const BYTE*)data, size);
    RegCloseKey(key);
}

inline void SetDword(HKEY root, const std::u16string& path, LPCWSTR name, DWORD value) {
    SetRaw(root, path, name, REG_DWORD, &value, 4);
}

inline void SetFileTime(HKEY root, const std::u16string& path, LPCWSTR name, const SYSTEMTIME& st) {
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    SetRaw(root, path, name, REG_BINARY, &ft, 8);
}

inline SYSTEMTIME Time(WORD y, WORD mo, WORD d, WORD h = 0, WORD mi = 0) {
    SYSTEMTIME st{};
    st.wYear = y;
    st.wMonth = mo;
    st.wDay = d;
    st.wHour = h;
    st.wMinute = mi;
    return st;
}

// The text as the panels and the appointment lines render it.
inline void ExpectedText(LockGlobals& g, Image& out, LPCWSTR text, LONG weight, UINT flags,
                         LONG width, LONG limit, BOOL italic = FALSE) {
    HFONT font = CreateTahomaFont(g.settings.TextFontSize, weight, italic);
    RenderTextWithFont(out, g.display, font, g.settings.TextColour, text, flags, width, limit, 0,
                       g.settings.TextBackground, g.settings.ShadowFlag, g.settings.ShadowOffset);
    DeleteObject(font);
}

// Every pixel of the text that is not its background is in dest at (x, y).
inline ::testing::AssertionResult StampedAt(const Image& dest, const Image& text, LONG x, LONG y) {
    if (text.width <= 0) return ::testing::AssertionFailure() << "no text";
    const WORD key = text.pixels[0];
    int inked = 0;
    for (LONG j = 0; j < text.height; j++)
        for (LONG i = 0; i < text.width; i++) {
            WORD p = text.pixels[j * text.width + i];
            if (p == key) continue;
            inked++;
            LONG dx = x + i, dy = y + j;
            if (dx < 0 || dy < 0 || dx >= dest.width || dy >= dest.height ||
                dest.pixels[dy * dest.width + dx] != p)
                return ::testing::AssertionFailure() << "pixel (" << i << ", " << j << ") differs";
        }
    if (inked == 0) return ::testing::AssertionFailure() << "an empty text";
    return ::testing::AssertionSuccess();
}
