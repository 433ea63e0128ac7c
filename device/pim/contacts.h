// What the phone's other areas ask of its contacts.
#pragma once

#include <string>

// The file-as name of the first contact one of whose numbers matches (the rules of
// FindMatchingContact), or empty.
std::string PimContactNameForNumber(const std::string& number);
