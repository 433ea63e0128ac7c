// "veyra Settings.reg": the settings in the registry editor's form, written on Save.
#pragma once

#include "text_file.h"

inline constexpr const WCHAR SETTINGS_EXPORT_NAME[] = u"veyra Settings.reg";

// Opens the file in the program's folder and writes the header and the main section.
void SettingsExport(TextFile& file);
// The Exceptions and LumoEXE sections (each only while its subkey exists), then closes.
void SettingsExportSubkeys(TextFile& file);
