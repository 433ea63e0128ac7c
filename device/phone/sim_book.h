// The SIM phone book as the phone's other files see it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SimEntry {
    uint32_t position;
    std::string name, number;
};

std::vector<SimEntry> SimEntries();
// `devicectl sim ...` after its first word: 0 done, 1 failed, 2 usage.
int SimCommand(const std::vector<std::string>& words, std::string& out);
