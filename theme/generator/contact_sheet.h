// A review sheet of a built theme: every picture of both sets with its name.
#pragma once

#include <string>

namespace theme {

// Reads the sets under out_dir and writes one PNG; returns false with a reason.
bool write_contact_sheet(const std::string& out_dir, const std::string& sheet_path,
                         std::string& error);

} // namespace theme
