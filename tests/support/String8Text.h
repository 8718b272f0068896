// SPDX-License-Identifier: Apache-2.0
// A String8's text as a std::string, for comparisons and failure messages.

#pragma once

#include <utils/String8.h>

#include <string>

namespace android {

// Exactly length() characters: a text with a zero inside it is shown whole.
inline std::string asString(const String8& s) {
    return std::string(s.c_str(), s.length());
}

}  // namespace android
