// A log file of the device that rotates at a size: FILE becomes FILE.1, FILE.1 becomes
// FILE.2, and the oldest copy goes, so that a long run keeps a bounded tail.
#pragma once

#include <cstdio>
#include <string>

constexpr long LOG_ROTATE_BYTES = 4l << 20;
constexpr int LOG_OLD_COPIES = 2;

struct RotatingLog {
    std::string path;
    FILE* file = nullptr;
    long size = 0;
};

// Opens path for appending, or anew (its old copies removed too) when fresh.
bool RotatingLogOpen(RotatingLog& log, const std::string& path, bool fresh);
// Writes one line (text without its newline) and rotates first when it would pass the size.
void RotatingLogWrite(RotatingLog& log, const std::string& line);
void RotatingLogClose(RotatingLog& log);
// The name of the n-th old copy of path (n from 1).
std::string RotatingLogCopy(const std::string& path, int n);
