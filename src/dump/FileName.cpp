#define LOG_TAG "Quorvel"

#include "dump/FileName.h"

#include <log/log.h>
#include <string.h>

namespace android {
namespace dump {

bool isDotOrDotDot(const char* name) {
    return strcmp(name, ".") == 0 || strcmp(name, "..") == 0;
}

bool acceptFileName(const char* caller, const char* name) {
    if (name != nullptr && name[0] != '\0' && !isDotOrDotDot(name) &&
        strchr(name, '/') == nullptr) {
        return true;
    }
    ALOGW("%s(), refused file name, not a single path component\n", caller);
    return false;
}

}  // namespace dump
}  // namespace android
