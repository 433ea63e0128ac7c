// The pages' steps that the window, the input and the tick reach: the special pages, the
// slides between pages, and the list pages with the store halves they call.
#pragma once

#include "base/types.h"

// The special pages and the slides between the pages.
#include "special_pages.h"
#include "transitions.h"

// Theme packages and the list pages' store halves.
#include "exception_list.h"
#include "language_pack.h"
#include "theme_package.h"
#include "theme_swap.h"

// The language and exception lists (language_page.cpp, exception_page.cpp).
int BuildLanguageList();
struct PageUiState;
// A list page's scroll limits: rows (plus one) of row_height; below the button bar the
// list does not scroll, else up to a quarter screen past its end.
void SetListScrollLimits(PageUiState& ui, LONG rows, LONG row_height, bool reset_offset);
int BuildExceptionList();
// The selected row's language / program, after the question was confirmed.
void ChangeLanguage();
void DeleteException();
