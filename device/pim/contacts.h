// What the phone's other areas ask of its contacts.
#pragma once

#include <string>

// The file-as name of the first contact one of whose numbers matches (the rules of
// FindMatchingContact), or empty.
std::string PimContactNameForNumber(const std::string& number);
// As above; label gets the matched number's short label: "m" mobile, "h" home, "w" work
// (empty when nothing matched).
std::string PimContactNameForNumber(const std::string& number, std::string* label);
