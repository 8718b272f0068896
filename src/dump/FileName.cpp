// SPDX-License-Identifier: Apache-2.0
#include "dump/FileName.h"

#include <log/log.h>
#include <string.h>

namespace android {
namespace dump {

bool isDotOrDotDot(const char* name) {
    return strcmp(name, ".") == 0 || strcmp(name, "..") == 0;
}

bool isSingleComponent(const char* name) {
    // The null test must come first: the others read through the pointer.
    return name != nullptr && name[0] != '\0' && !isDotOrDotDot(name) &&
           strchr(name, '/') == nullptr;
}

void logRefusedName(const char* caller) {
    ALOGW("%s(), refused file name, not a single path component\n", caller);
}

}  // namespace dump
}  // namespace android
