// The credit line: it stands at the lower left after start-up, then scrolls out once.
#include "blit.h"
#include "common/scale.h"
#include "lock_content.h"
#include "lock_globals.h"
#include "time/time.h"

#include <algorithm>

void StepCreditTicker(LockGlobals& g) {
    const Image& credit = g.gfx.CreditImage;
    LockContent& c = g.content;
    if (credit.width == 0 || c.CreditX <= -(double)credit.width) return; // gone for good
    const DWORD now = GetTickCount();
    const DWORD e = now - c.LastCreditTick;
    BlitKeyed(credit, g.display, (LONG)std::min(c.CreditX, 0.0), g.layout.CreditY, 25);
    // A late frame moves it by one step only.
    c.CreditX -= e < 61 ? (e / 60.0) * ScaleForDpi(1) : ScaleForDpi(1);
    c.LastCreditTick = now;
}

void DrawCreditTicker(LockGlobals& g, BYTE content_alpha) {
    const Image& credit = g.gfx.CreditImage;
    BlitKeyed(credit, g.display, g.gfx.CreditTailWidth - credit.width, g.layout.CreditY,
              std::min<BYTE>(content_alpha, 28));
}
