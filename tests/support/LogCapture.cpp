// SPDX-License-Identifier: Apache-2.0
#include "support/LogCapture.h"

#include <android/log.h>
#include <stdarg.h>
#include <stdio.h>

#include <mutex>

namespace {

std::mutex gMutex;
Lines gLines;

}  // namespace

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): liblog's signature.
extern "C" int __android_log_print(int prio, const char* tag, const char* fmt, ...) {
    static const char kLetters[] = "??VDIWEFS";
    std::string line = std::string(1, prio >= 0 && prio < 9 ? kLetters[prio] : '?') + "/" +
                       (tag ? tag : "(null)") + ": ";
    va_list args;
    va_start(args, fmt);
    va_list copy;
    // Measuring consumes args, so the second pass needs its own copy.
    va_copy(copy, args);
    const int size = vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    if (size > 0) {
        const size_t prefix = line.size();
        // The extra character holds vsnprintf's terminator and is then dropped: for "E/T: " and
        // "bad", 5 + 3 + 1 = 9, then 8.
        line.resize(prefix + size + 1);
        (void)vsnprintf(&line[prefix], size + 1, fmt, copy);  // the size measured above
        line.pop_back();
    }
    va_end(copy);
    std::lock_guard<std::mutex> lock(gMutex);
    gLines.push_back(std::move(line));
    return 1;
}

Lines takeLogLines() {
    std::lock_guard<std::mutex> lock(gMutex);
    Lines lines;
    lines.swap(gLines);
    return lines;
}
