// The phone's special folders by CSIDL number.
#pragma once

#include "base/types.h"

#define CSIDL_PROGRAMS 0x0002
#define CSIDL_PERSONAL 0x0005
#define CSIDL_FAVORITES 0x0006
#define CSIDL_STARTUP 0x0007
#define CSIDL_RECENT 0x0008
#define CSIDL_STARTMENU 0x000B
#define CSIDL_MYMUSIC 0x000D
#define CSIDL_MYVIDEO 0x000E
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_FONTS 0x0014
#define CSIDL_APPDATA 0x001A
#define CSIDL_WINDOWS 0x0024
#define CSIDL_PROGRAM_FILES 0x0026
#define CSIDL_MYPICTURES 0x0027

// Writes the folder's phone path (no trailing backslash, at most MAX_PATH characters)
// to lpszPath: CSIDL_PROGRAM_FILES "\Program Files", CSIDL_WINDOWS "\Windows",
// CSIDL_PERSONAL "\My Documents", CSIDL_MYPICTURES "\My Documents\My Pictures",
// CSIDL_PROGRAMS "\Windows\Start Menu\Programs", and so on. With fCreate a missing
// folder is created with its parents. FALSE with ERROR_INVALID_PARAMETER for an unknown
// number.
BOOL SHGetSpecialFolderPath(HWND hwndOwner, LPWSTR lpszPath, int nFolder, BOOL fCreate);

// The path of nFolder, or NULL when the phone has no such folder.
LPCWSTR PhoneSpecialFolder(int nFolder);
