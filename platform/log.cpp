// SPDX-License-Identifier: Apache-2.0
#include <android/log.h>

#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

char priorityLetter(int prio) {
    static const char kLetters[] = "??VDIWEFS";
    return (prio >= 0 && prio < static_cast<int>(sizeof(kLetters) - 1)) ? kLetters[prio] : '?';
}

// One write(2) per line, so that lines of concurrent callers do not interleave.
void writeAll(const char* data, size_t size) {
    while (size > 0) {
        ssize_t written = write(STDERR_FILENO, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
}

}  // namespace

// logcat's brief format: "W/Quorvel: message". A message that already ends in a line
// break keeps that one and gets no second. The tag and the format side by side are liblog's
// signature.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
extern "C" int __android_log_print(int prio, const char* tag, const char* fmt, ...) {
    char stackLine[1024];
    char* line = stackLine;
    const int prefix =
            snprintf(stackLine, sizeof(stackLine), "%c/%s: ", priorityLetter(prio), tag ? tag : "");
    if (prefix < 0) return -1;

    va_list args;
    va_start(args, fmt);
    va_list retry;
    va_copy(retry, args);
    size_t used = static_cast<size_t>(prefix);
    int message = used < sizeof(stackLine)
                          ? vsnprintf(stackLine + used, sizeof(stackLine) - used, fmt, args)
                          : vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    if (message < 0) {
        va_end(retry);
        return -1;
    }
    const size_t total = used + static_cast<size_t>(message);
    if (total + 2 > sizeof(stackLine)) {
        // Too long for the stack: format prefix and message again into the heap.
        line = static_cast<char*>(malloc(total + 2));
        if (line == nullptr) {
            va_end(retry);
            return -1;
        }
        if (snprintf(line, used + 1, "%c/%s: ", priorityLetter(prio), tag ? tag : "") < 0 ||
            vsnprintf(line + used, static_cast<size_t>(message) + 1, fmt, retry) < 0) {
            free(line);
            va_end(retry);
            return -1;
        }
    }
    va_end(retry);

    size_t length = total;
    if (length == used || line[length - 1] != '\n') line[length++] = '\n';
    writeAll(line, length);
    if (line != stackLine) free(line);
    return static_cast<int>(length);
}
