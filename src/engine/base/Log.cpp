/*
 * Filters each log line against one process-wide threshold, then hands it to Android's log or,
 * elsewhere, formats it to standard error.
 */
#include "engine/base/Log.h"

#include <atomic>
#include <cstdio>

#if defined(__ANDROID__)
#include <android/log.h>
#endif

namespace engine {

namespace {

char priorityLetter(LogPriority priority) {
    switch (priority) {
        case LogPriority::DEBUG:
            return 'D';
        case LogPriority::INFO:
            return 'I';
        case LogPriority::WARN:
            return 'W';
        case LogPriority::ERROR:
            return 'E';
    }
    // Reached only by a value outside the enumerators, which then prints as debug.
    return 'D';
}

}  // namespace

namespace {
// Atomic because one thread may change it while others log; 0 is DEBUG, so everything passes at
// first.
std::atomic<int> leastPriority{0};
}  // namespace

void setLeastLogPriority(LogPriority least) {
    leastPriority = int(least);
}

void logLine(LogPriority priority, const std::string& tag, const std::string& text) {
    // Relies on LogPriority being declared from least to most severe: with WARN (2) set, INFO (1)
    // is dropped and WARN itself still written.
    if (int(priority) < leastPriority) return;
#if defined(__ANDROID__)
    int androidPriority = ANDROID_LOG_DEBUG;
    switch (priority) {
        case LogPriority::DEBUG:
            androidPriority = ANDROID_LOG_DEBUG;
            break;
        case LogPriority::INFO:
            androidPriority = ANDROID_LOG_INFO;
            break;
        case LogPriority::WARN:
            androidPriority = ANDROID_LOG_WARN;
            break;
        case LogPriority::ERROR:
            androidPriority = ANDROID_LOG_ERROR;
            break;
    }
    __android_log_write(androidPriority, tag.c_str(), text.c_str());
#else
    // One write per line, so lines from two threads never interleave mid-line.
    std::fprintf(stderr, "%c/%s: %s\n", priorityLetter(priority), tag.c_str(), text.c_str());
    // Pushes the line out even if stderr was given a buffer.
    std::fflush(stderr);
#endif
}

}  // namespace engine
