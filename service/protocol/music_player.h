// The separate music player as the lock screen and the service use it: its window, the
// commands it takes, the values it publishes and its program file.
#pragma once

#include "base/types.h"

// Class and title of its window, looked up at each use; without it nothing is sent.
inline constexpr const WCHAR PLAYER_WINDOW[] = u"Pavo";
inline constexpr const WCHAR PLAYER_EXE[] = u"pavo.exe";

// WM_COMMAND ids posted to its window.
constexpr WPARAM PLAYER_PLAY_PAUSE = 301;
constexpr WPARAM PLAYER_NEXT = 302;
constexpr WPARAM PLAYER_PREVIOUS = 303;
constexpr WPARAM PLAYER_SET_VOLUME = 304; // lParam 0..100
constexpr WPARAM PLAYER_VOLUME_DONE = 305;
constexpr WPARAM PLAYER_SEEK_FORWARD = 108; // one repeat step while the button is held
constexpr WPARAM PLAYER_SEEK_BACKWARD = 109;

// What it publishes under HKEY_CURRENT_USER; read, never written, by the suite.
inline constexpr const WCHAR PLAYER_KEY[] = u"Software\\Kestrin\\Pavo";
inline constexpr const WCHAR PLAYER_CURRENT_TITLE[] = u"CurrentTitle"; // empty: no track
inline constexpr const WCHAR PLAYER_CURRENT_ARTIST[] = u"CurrentArtist";
inline constexpr const WCHAR PLAYER_CURRENT_ALBUM_NAME[] = u"CurrentAlbumName";
inline constexpr const WCHAR PLAYER_CURRENT_ALBUM[] = u"CurrentAlbum"; // the album picture
inline constexpr const WCHAR PLAYER_STATUS[] = u"Status";              // dword, 0 while playing
inline constexpr const WCHAR PLAYER_MUSIC_VOLUME[] = u"MusicVolume";   // 0..100
