/*
 * Opens the phone's files as C library streams and reads lines of 16-bit text from them. _wfopen
 * reduces the mode to a kind and a plus sign, maps the path to a host path, applies the phone's
 * folder and read-only rules, and only then calls fopen. fgetws takes two bytes per unit, so the
 * stream must stand at the start of a unit when it is called.
 */
#include "file/crt_file.h"

#include "base/errors.h"
#include "file/file_internal.h"

#include <cerrno>
#include <sys/stat.h>

FILE* _wfopen(LPCWSTR filename, LPCWSTR mode) {
    if (!filename || !mode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    char kind = 0;
    bool plus = false;
    for (const WCHAR* m = mode; *m; m++) {
        if (*m == u'r' || *m == u'w' || *m == u'a') {
            // A second kind letter gives '?', which the check after the loop refuses: "rw" fails,
            // while "r+b" and "rb+" both mean 'r' with plus.
            if (kind)
                kind = '?';
            else
                kind = (char)*m;
        } else if (*m == u'+') {
            plus = true;
        } else if (*m != u'b' && *m != u't') {
            kind = '?';
        }
    }
    if (kind != 'r' && kind != 'w' && kind != 'a') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string host;
    bool exists = false;
    if (!FileResolve(filename, kind != 'r', host, &exists)) return nullptr;
    if (exists) {
        struct stat st;
        if (stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        if ((kind != 'r' || plus) && FileIsReadOnly(host)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
    }
    char narrow[4] = {kind, 0, 0, 0};
    if (plus) narrow[1] = '+';
    // The longest result is "r+e", three characters, so the fourth byte stays the terminator.
    narrow[plus ? 2 : 1] = 'e'; // close on exec
    FILE* f = fopen(host.c_str(), narrow);
    if (!f) SetLastError(FileErrorFromErrno(errno));
    return f;
}

WCHAR* fgetws(WCHAR* buf, int n, FILE* file) {
    if (!buf || n <= 0 || !file) return nullptr;
    int count = 0;
    // One slot is kept for the terminator, so n == 1 reads nothing and returns NULL.
    while (count < n - 1) {
        int lo = fgetc(file);
        if (lo == EOF) break;
        int hi = fgetc(file);
        if (hi == EOF) break; // half a unit at the end is not text
        WCHAR c = (WCHAR)(lo | (hi << 8));
        buf[count++] = c;
        if (c == u'\n') break;
    }
    buf[count] = 0;
    if (count == 0) return nullptr;
    return buf;
}
