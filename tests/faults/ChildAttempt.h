// SPDX-License-Identifier: Apache-2.0
// What the fault tests share: one export's call made in a child process, so that a crash is
// seen and the next attempt starts afresh, with a watch on everything that the call must
// leave alone. Files with the dump's name wait in the current directory and at the root of
// the sandbox, to show a path that lost its directory.

#pragma once

#include <functional>
#include <string>
#include <vector>

#include "support/Deadline.h"

namespace android {

// The current directory while the fault tests run: a place outside the dump directory.
const std::string& elsewhere();

// Makes elsewhere() the current directory and puts a decoy named |name| there and at the
// root: false when they cannot be made.
bool plantDecoys(const std::string& name);

struct Attempt {
    bool crashed = false;  // or hung
    bool hung = false;     // still running after kHangSeconds
    std::string problem;   // what is wrong, or the empty text
    std::vector<char> shared;
};

// Runs |call| in a child process, which it gives |sharedSize| bytes of memory that the
// parent reads afterwards, also when the child crashed (as Attempt::shared). |call| makes
// the export's call and returns what is wrong with its result, or the empty text. The child
// adds what is wrong around it: a file opened, changed or removed outside the dump
// directory, a descriptor left open, memory leaked (under AddressSanitizer). A child that is
// still running after kHangSeconds is ended, as hung.
Attempt attemptInChild(const std::function<std::string(char* shared)>& call,
                       size_t sharedSize = 1024);

}  // namespace android
