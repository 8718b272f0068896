// SPDX-License-Identifier: Apache-2.0
/*
 * Off-device stand-in for liblog's <android/log.h>: the priorities and the one call that
 * libquorvel_vendor makes.
 */

#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// int-sized, as liblog's: callers pass a priority as an int.
typedef enum android_LogPriority {  // NOLINT(performance-enum-size)
    ANDROID_LOG_UNKNOWN = 0,
    ANDROID_LOG_DEFAULT,
    ANDROID_LOG_VERBOSE,
    ANDROID_LOG_DEBUG,
    ANDROID_LOG_INFO,
    ANDROID_LOG_WARN,
    ANDROID_LOG_ERROR,
    ANDROID_LOG_FATAL,
    ANDROID_LOG_SILENT,
} android_LogPriority;

// Writes one line "P/tag: message" to stderr, whatever the priority.
int __android_log_print(int prio, const char* tag, const char* fmt, ...)
        __attribute__((__format__(__printf__, 3, 4)));

#ifdef __cplusplus
}
#endif
