// The names that the service takes from its caller.

#pragma once

namespace android {
namespace dump {

// Whether |name| is "." or "..", which name no dump.
bool isDotOrDotDot(const char* name);

// Names come from the host-side tool: only a single path component may reach the file
// system, so that no request leaves the directory. A refusal is logged on behalf of
// |caller|, the export's name.
bool acceptFileName(const char* caller, const char* name);

}  // namespace dump
}  // namespace android
