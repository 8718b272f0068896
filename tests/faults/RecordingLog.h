// SPDX-License-Identifier: Apache-2.0
// The allocation test's log. Linking RecordingLog.cpp into a test defines __android_log_print
// in the executable, as LogCapture.cpp does, but each line is formatted into static storage:
// logging allocates nothing, so it never takes a turn of the failing allocator. Lines have the
// form of LogCapture's, "P/tag: message".

#pragma once

#include <string>
#include <vector>

namespace recording_log {

// Forgets the lines recorded so far.
void clear();

// The lines recorded since clear(), oldest first. The first 16 lines are kept, each up to
// 1023 characters; what lies beyond is dropped.
std::vector<std::string> lines();

}  // namespace recording_log
