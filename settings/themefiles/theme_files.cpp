/*
 * Defines the ordered table of required picture names, relative to the gfx folder.
 */
#include "theme_files.h"

// Positions matter: ThemeImageList is this same array read up to index 42, so pbutton.png stays
// last at index 43. With fewer names than THEME_FILE_COUNT the remaining entries would be null
// pointers.
const WCHAR* const kThemeFiles[THEME_FILE_COUNT] = {
    u"topbar.png",     u"system.png",    u"arrows.png",    u"vcbutton.png",  u"vcbar.png",
    u"buttonB.png",    u"buttonR.png",   u"buttonL.png",   u"buttons.png",   u"s2earrows.png",
    u"ecasterik.png",  u"stbg.png",      u"starrow.png",   u"sttopbar.png",  u"stonoff.png",
    u"stlrL.png",      u"stlrs.png",     u"stbutton.png",  u"stsystem.png",  u"stbox.png",
    u"stfirstbox.png", u"stlastbox.png", u"sback.png",     u"exit.png",      u"ppressed.png",
    u"ptbox.png",      u"ptbutton.png",  u"pwbox.png",     u"pwkey.png",     u"pwasterik.png",
    u"pwback.png",     u"buttonG.png",   u"buttonLG.png",  u"tbaron.png",    u"tbaroff.png",
    u"srroll.png",     u"srcover.png",   u"subbutton.png", u"stbuttonL.png", u"iconfolder.png",
    u"zoominout.png",  u"sarrows.png",   u"smenu.png",     u"pbutton.png",
};
