// The device's processes area, shared by its files: started programs and the record of
// outside programs the phone was asked to start.
#pragma once

#include <cstdint>
#include <string>

// Remembers who started pid (0: nobody on the phone).
void ProcSetParent(uint32_t pid, uint32_t parent);
uint32_t ProcParent(uint32_t pid);

// Records a start that ran nothing here: an outside program, a web address, a missing
// file. result is the error the caller got (0: success).
void ProcRecordStarted(uint32_t how, const std::u16string& file, const std::u16string& parameters,
                       const std::u16string& verb, uint32_t result);

// Starts the program of a command line as CreateProcessW would for the phone itself (the
// program part may be a phone path with blanks up to its ".exe"); false when it failed.
bool ProcStartCommandLine(const std::u16string& line);

// Starts a program's output file anew (one old copy kept) once it is past the size; all
// of run/*.out, as the phone does every few seconds of its time.
void ProcBoundOutput(const std::string& path);
void ProcBoundOutputs();

// The placeholder the phone keeps for its own programs and libraries in \Windows.
extern const char kPhoneFilePlaceholder[];
