// SPDX-License-Identifier: Apache-2.0
#include "RecordingLog.h"

#include <android/log.h>
#include <stdarg.h>
#include <stdio.h>

namespace {

char gLines[16][1024];
int gCount = 0;

}  // namespace

// The platform's signature. NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
extern "C" int __android_log_print(int prio, const char* tag, const char* fmt, ...) {
    static const char kLetters[] = "??VDIWEFS";
    if (gCount == static_cast<int>(sizeof(gLines) / sizeof(gLines[0]))) return 0;
    char* line = gLines[gCount++];
    const int prefix =
            snprintf(line, sizeof(gLines[0]),
                     "%c/%s: ", prio >= 0 && prio < 9 ? kLetters[prio] : '?', tag ? tag : "(null)");
    // A prefix that fills the slot stays as the line, cut to 1023 characters; going on would wrap
    // the remaining size around.
    if (prefix < 0 || prefix >= static_cast<int>(sizeof(gLines[0]))) return 0;
    va_list args;
    va_start(args, fmt);
    const int size = vsnprintf(line + prefix, sizeof(gLines[0]) - prefix, fmt, args);
    va_end(args);
    return size;
}

namespace recording_log {

void clear() {
    gCount = 0;
}

std::vector<std::string> lines() {
    return std::vector<std::string>(gLines, gLines + gCount);
}

}  // namespace recording_log
