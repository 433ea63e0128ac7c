// Programs on the phone: starting them, their handles and exit codes.
//
// CreateProcessW and ShellExecuteEx hand the target to the phone. A phone path naming a
// program of the suite (a host executable in the phone's file system, or a link to one)
// runs for real as a process of the phone. Any other target is recorded by the phone as
// started (`devicectl started`) and answered as the phone would: a web address, an
// existing file or one of the phone's own programs (tmail.exe and the like in \Windows)
// succeeds, with no process handle since nothing runs here; a missing file fails with
// ERROR_FILE_NOT_FOUND. A name without a folder is looked up in \Windows, then in the
// root; a name without an extension also as name.exe.
#pragma once

#include "base/errors.h"
#include "base/types.h"

#define ERROR_BAD_EXE_FORMAT 193L

#ifndef STILL_ACTIVE
#define STILL_ACTIVE 259u
#endif

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
typedef PROCESS_INFORMATION* LPPROCESS_INFORMATION;

// Accepted and ignored, as on the phone.
struct STARTUPINFOW {
    DWORD cb;
    LPWSTR lpReserved;
    LPWSTR lpDesktop;
    LPWSTR lpTitle;
    DWORD dwFlags;
    WORD wShowWindow;
};
typedef STARTUPINFOW* LPSTARTUPINFOW;

// As on the phone, pszCmdLine holds the parameters only (what the program's WinMain
// receives). Without pszImageName the first word of pszCmdLine (quoted or not) names the
// program and the rest are its parameters. On success *pProcInfo gets a process handle
// (signalled when the program ends), a second handle that ends with it, and the phone's
// process id; a target that is only recorded gets zeros.
BOOL CreateProcessW(LPCWSTR pszImageName, LPWSTR pszCmdLine, LPSECURITY_ATTRIBUTES psaProcess,
                    LPSECURITY_ATTRIBUTES psaThread, BOOL fInheritHandles, DWORD fdwCreate,
                    LPVOID pvEnvironment, LPCWSTR pszCurDir, LPSTARTUPINFOW psiStartInfo,
                    LPPROCESS_INFORMATION pProcInfo);

#define SEE_MASK_NOCLOSEPROCESS 0x00000040u
#define SEE_MASK_FLAG_NO_UI 0x00000400u

// hInstApp on failure (on success it is greater than 32).
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_NOASSOC 31

struct SHELLEXECUTEINFO {
    DWORD cbSize; // at least sizeof(SHELLEXECUTEINFO)
    ULONG fMask;
    HWND hwnd;
    LPCWSTR lpVerb;
    LPCWSTR lpFile;
    LPCWSTR lpParameters;
    LPCWSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
    LPVOID lpIDList;
    LPCWSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    HANDLE hIcon;
    HANDLE hProcess; // with SEE_MASK_NOCLOSEPROCESS, for a program that runs
};
typedef SHELLEXECUTEINFO* LPSHELLEXECUTEINFO;

BOOL ShellExecuteEx(LPSHELLEXECUTEINFO pExecInfo);

// STILL_ACTIVE while the program runs.
BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);
// Kills the program's host process; its exit code becomes uExitCode. Ending the calling
// program itself exits at once (the host keeps the low 8 bits of the code).
BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode);

#define PROCESS_TERMINATE 0x0001u
#define PROCESS_QUERY_INFORMATION 0x0400u
#define SYNCHRONIZE 0x00100000u
#define PROCESS_ALL_ACCESS 0x001F0FFFu

// A new handle to a running program of the phone (access rights are not checked);
// NULL with ERROR_INVALID_PARAMETER when there is none with that id.
HANDLE OpenProcess(DWORD dwDesiredAccess, BOOL bInheritHandle, DWORD dwProcessId);
// The phone's id of this program (0 without a phone).
DWORD GetCurrentProcessId();
// A stand-in meaning the calling program to GetExitCodeProcess and TerminateProcess.
HANDLE GetCurrentProcess();
