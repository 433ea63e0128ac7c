/*
 * Appends lines to a file and keeps its size in memory, so a write can tell without asking the
 * host whether the line still fits. When it does not, the old copies move up by one and an empty
 * file is begun. A null file means the log is closed or could not be opened, and lines written
 * then are dropped.
 */
#include "core/rotating_log.h"

#include <cstdio>
#include <sys/stat.h>

std::string RotatingLogCopy(const std::string& path, int n) {
    return path + "." + std::to_string(n);
}

static bool Reopen(RotatingLog& log, const char* mode) {
    log.file = fopen(log.path.c_str(), mode);
    if (!log.file) return false;
    struct stat st;
    // In append mode the file may already hold text, which counts towards the limit.
    log.size = stat(log.path.c_str(), &st) == 0 ? (long)st.st_size : 0;
    return true;
}

bool RotatingLogOpen(RotatingLog& log, const std::string& path, bool fresh) {
    RotatingLogClose(log);
    log.path = path;
    if (fresh)
        for (int n = 1; n <= LOG_OLD_COPIES; n++)
            remove(RotatingLogCopy(path, n).c_str());
    return Reopen(log, fresh ? "we" : "ae");
}

static void Rotate(RotatingLog& log) {
    fclose(log.file);
    log.file = nullptr;
    remove(RotatingLogCopy(log.path, LOG_OLD_COPIES).c_str());
    // Highest number first, so no copy is overwritten before it has moved. With two copies: .2 is
    // removed, .1 becomes .2, then the live file becomes .1.
    for (int n = LOG_OLD_COPIES - 1; n >= 1; n--)
        rename(RotatingLogCopy(log.path, n).c_str(), RotatingLogCopy(log.path, n + 1).c_str());
    rename(log.path.c_str(), RotatingLogCopy(log.path, 1).c_str());
    Reopen(log, "we");
}

void RotatingLogWrite(RotatingLog& log, const std::string& line) {
    if (!log.file) return;
    // The added 1 is the newline. An empty file never rotates, so a line longer than the limit is
    // still written, alone in its file.
    if (log.size > 0 && log.size + (long)line.size() + 1 > LOG_ROTATE_BYTES) Rotate(log);
    // Rotate leaves file null when the new file could not be opened.
    if (!log.file) return;
    fwrite(line.data(), 1, line.size(), log.file);
    fputc('\n', log.file);
    fflush(log.file);
    log.size += (long)line.size() + 1;
}

void RotatingLogClose(RotatingLog& log) {
    if (log.file) fclose(log.file);
    log.file = nullptr;
    log.size = 0;
}
