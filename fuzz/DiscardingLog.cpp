// SPDX-License-Identifier: Apache-2.0
// The fuzzers' log: every line is formatted, so that a bad argument (a text without its
// terminating zero, say) is caught by the sanitizers, and then dropped.

#include <android/log.h>
#include <stdarg.h>
#include <stdio.h>

extern "C" int __android_log_print(int /*prio*/, const char* /*tag*/, const char* fmt, ...) {
    char line[512];
    va_list args;
    va_start(args, fmt);
    const int size = vsnprintf(line, sizeof(line), fmt, args);
    va_end(args);
    return size;
}
