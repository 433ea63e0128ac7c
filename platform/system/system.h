// What kind of phone this is: screen metrics, system parameters, the OS version and the
// memory status, all from the phone's profile (profile.ini).
#pragma once

#include "base/errors.h"
#include "base/types.h"
#include "ipc/profile.h"

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1

// The screen in its current orientation: the profile's portrait size, turned when the
// profile says 90 or 270 degrees. Unknown metrics give 0.
int GetSystemMetrics(int nIndex);

#define SPI_GETWORKAREA 48
#define SPI_GETPLATFORMTYPE 257
#define SPI_GETOEMINFO 258

// SPI_GETWORKAREA: pvParam is a RECT, the screen below the task bar (26 pixels, doubled
// at 192 dpi). SPI_GETPLATFORMTYPE ("PocketPC") and SPI_GETOEMINFO (the profile's OEM
// text): pvParam is a WCHAR buffer of uiParam bytes; a text that does not fit with its
// terminator fails with ERROR_INSUFFICIENT_BUFFER. Other actions: ERROR_INVALID_PARAMETER.
BOOL SystemParametersInfoW(UINT uiAction, UINT uiParam, LPVOID pvParam, UINT fWinIni);

#define VER_PLATFORM_WIN32_CE 3

struct OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize; // at least sizeof(OSVERSIONINFOW)
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
};
typedef OSVERSIONINFOW* LPOSVERSIONINFOW;

// Windows Mobile 6.1 and 6.5 both report 5.2; they differ in the build number.
BOOL GetVersionExW(LPOSVERSIONINFOW lpVersionInformation);

struct MEMORYSTATUS {
    DWORD dwLength;
    DWORD dwMemoryLoad;
    DWORD dwTotalPhys;
    DWORD dwAvailPhys;
    DWORD dwTotalPageFile;
    DWORD dwAvailPageFile;
    DWORD dwTotalVirtual;
    DWORD dwAvailVirtual;
};
typedef MEMORYSTATUS* LPMEMORYSTATUS;

// The figures of a phone with 128 MB of memory, about 40% of it free.
void GlobalMemoryStatus(LPMEMORYSTATUS lpBuffer);

// The same answers for a given profile (what the calls above use with LinkProfile()).
int SystemMetricOf(const PhoneProfile& profile, int nIndex);
RECT SystemWorkAreaOf(const PhoneProfile& profile);
void SystemVersionOf(const PhoneProfile& profile, OSVERSIONINFOW& out);
