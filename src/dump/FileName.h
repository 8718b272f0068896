// SPDX-License-Identifier: Apache-2.0
// The names that the service takes from its caller.

#pragma once

namespace android {
namespace dump {

// Whether |name| is "." or "..", which name no dump.
bool isDotOrDotDot(const char* name);

// Names come from the host-side tool: only a single path component may reach the file
// system, so that no request leaves the directory. Not null, not empty, neither "." nor
// "..", and without a "/".
bool isSingleComponent(const char* name);

// Logs, on behalf of |caller|, the export's name, that it refused the name it was given.
void logRefusedName(const char* caller);

}  // namespace dump
}  // namespace android
