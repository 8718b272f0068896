// SPDX-License-Identifier: Apache-2.0
// Captures what the library passes to the log. Linking LogCapture.cpp into a test defines
// __android_log_print in the executable, which interposes the platform's for every library
// that the executable loads.

#pragma once

#include <string>
#include <vector>

// Log lines, oldest first.
using Lines = std::vector<std::string>;

// Each line as "P/tag: message", the message exactly as formatted (a trailing "\n" is
// kept, none is added). Returns the lines logged since the last call.
Lines takeLogLines();
