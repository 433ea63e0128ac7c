// Shared by the archive tests: a phone folder without a phone, one hour east of UTC.
#pragma once

#include "phone_folder.h"
#include "raw_zip.h"
#include "zip_reader.h"
#include "zip_writer.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

std::u16string W(const std::string& utf8);
std::string N(const WCHAR* text);

class ZipTest : public ::testing::Test {
  protected:
    PhoneFolder phone;
    // Writes bytes to the phone file rel and opens it as an archive.
    ZipHandle* OpenBytes(const std::string& bytes, const std::string& rel = "a.zip");
    // Every file and folder below rel, relative to it, folders ending in "/".
    std::set<std::string> Tree(const std::string& rel) const;
    // The last write time of a host file below fs/, as seconds since 1970.
    int64_t WriteTime(const std::string& rel) const;
    void SetWriteTime(const std::string& rel, int64_t seconds) const;
    std::string Host(const std::string& rel) const { return phone.fs + "/" + rel; }
};

// Runs a shell command line; its exit status and its output.
int RunCommand(const std::string& command, std::string* output = nullptr);

FILETIME FileTimeOf(int64_t unixSeconds);
int64_t UnixOf(const FILETIME& ft);
