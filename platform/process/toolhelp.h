// Process lists over the phone's process table (toolhelp). A snapshot lists the programs
// running on the phone when it was taken; control tools and tests that drive the phone
// from outside are not among them.
#pragma once

#include "base/types.h"

#define TH32CS_SNAPHEAPLIST 0x00000001u
#define TH32CS_SNAPPROCESS 0x00000002u
#define TH32CS_SNAPTHREAD 0x00000004u
#define TH32CS_SNAPMODULE 0x00000008u
#define TH32CS_SNAPNOHEAPS 0x40000000u

struct PROCESSENTRY32W {
    DWORD dwSize; // at least sizeof(PROCESSENTRY32W)
    DWORD cntUsage;
    DWORD th32ProcessID;
    DWORD th32DefaultHeapID;
    DWORD th32ModuleID;
    DWORD cntThreads;
    DWORD th32ParentProcessID;
    LONG pcPriClassBase;
    DWORD dwFlags;
    WCHAR szExeFile[MAX_PATH]; // the program's file name, e.g. "Corvel2.exe"
    DWORD th32MemoryBase;
    DWORD th32AccessKey;
};
typedef PROCESSENTRY32W PROCESSENTRY32;
typedef PROCESSENTRY32W* LPPROCESSENTRY32;

// INVALID_HANDLE_VALUE without a phone (ERROR_DEVICE_NOT_CONNECTED). Only processes are
// listed; th32ProcessID is ignored. CloseHandle also closes a snapshot.
HANDLE CreateToolhelp32Snapshot(DWORD dwFlags, DWORD th32ProcessID);
// FALSE with ERROR_NO_MORE_FILES past the last process.
BOOL Process32First(HANDLE hSnapshot, LPPROCESSENTRY32 lppe);
BOOL Process32Next(HANDLE hSnapshot, LPPROCESSENTRY32 lppe);
BOOL CloseToolhelp32Snapshot(HANDLE hSnapshot);
