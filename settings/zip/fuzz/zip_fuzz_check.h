// One fuzz input: written to a phone file, read and extracted in every way a caller does.
// Aborts when anything lands outside the base folder, a temporary file is left, or a
// file under the base grows past the entry bound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// dir is a phone folder (dir/fs exists) that the link already points at.
void ZipFuzzOne(const std::string& dir, const uint8_t* data, size_t size);
