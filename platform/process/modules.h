// Libraries bound at run time: LoadLibraryW / GetProcAddressW / FreeLibrary over a table
// of modules that the layer's areas provide.
//
// An area offers a module by registering it with its exports:
//     PlatformRegisterModule(u"ddraw.dll", {{"DirectDrawCreate", (void*)&DirectDrawCreate}});
//     PlatformRegisterModule(u"ossvcs.dll", {{nullptr, (void*)&RadioOn, 276}}); // by ordinal
// Register from code that is linked into the program (a static object in a file whose
// functions the program uses, or a call before the first LoadLibraryW); registering the
// same module again adds exports. Whether a registered module exists on this phone is
// the profile's to say: "[modules]" with "name = 1" or "name = 0" (names without regard to
// case); a module the profile does not list exists. An unknown or absent module fails
// with ERROR_MOD_NOT_FOUND, a missing export with ERROR_PROC_NOT_FOUND.
#pragma once

#include "base/errors.h"
#include "base/types.h"

#include <initializer_list>

typedef int (*FARPROC)();

struct PlatformExport {
    const char* name; // exact, case-sensitive; null for an export by ordinal only
    void* proc;
    WORD ordinal = 0;
};

void PlatformRegisterModule(LPCWSTR module, std::initializer_list<PlatformExport> exports);

// A path is reduced to its file name and ".dll" added when the name has no extension.
// Loading a module again returns the same handle and counts the loads.
HMODULE LoadLibraryW(LPCWSTR lpLibFileName);
// lpProcName is an export's name, or an ordinal cast to a pointer (below 0x10000).
FARPROC GetProcAddressW(HMODULE hModule, LPCWSTR lpProcName);
// Undoes one load; the handle is no longer valid once every load is undone.
BOOL FreeLibrary(HMODULE hLibModule);

// The phone path of the program (NULL, or any handle that is not a loaded module's:
// the program's instance) or of a loaded module ("\Windows\ddraw.dll"). The program's
// path is $VEYRA_MODULE, which the phone sets when it starts a program, else
// "\Program Files\Veyra\<host file name>.exe". Returns the characters written without
// the terminator; a text cut to fit nSize - 1 characters sets ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
