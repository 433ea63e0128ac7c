// Texts the four programs show alike: the suite's caption, the two notices of a first
// run and the product's web addresses. Header only, beside the protocol.
#pragma once

#include "base/types.h"

inline constexpr const WCHAR SUITE_CAPTION[] = u"Veyra v2.30 by Kestrin";
inline constexpr const WCHAR FIRST_RUN_FREE_TEXT[] =
    u"Veyra is free software. You may use it and give copies of it to others free of charge, "
    u"but you may not sell it or charge for it.";
inline constexpr const WCHAR FIRST_RUN_WARRANTY_TEXT[] =
    u"Veyra comes with no warranty of any kind. You use it at your own risk: the author is not "
    u"liable for any damage or loss of data it may cause.";
// Shown at the end of the credit line.
inline constexpr const WCHAR PRODUCT_WEB_ADDRESS[] = u"www.kestrin.example";
// Opened by the About page.
inline constexpr const WCHAR PRODUCT_WEB_SITE[] = u"http://www.kestrin.example/veyra";
