// SPDX-License-Identifier: Apache-2.0
// A test that needs what a machine may lack (a locale, a pseudo-terminal) skips where it is
// missing, but not in CI, which must test everything: there the missing part fails the test.
// CI says so with QUORVEL_CI=1 in the environment (.ci/run).

#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>

namespace android {

inline bool inCi() {
    const char* ci = getenv("QUORVEL_CI");
    return ci != nullptr && strcmp(ci, "1") == 0;
}

}  // namespace android

// Skips the test, saying |reason|; in CI, fails it.
#define QUORVEL_SKIP_OFF_CI(reason)                                                       \
    do {                                                                                  \
        if (::android::inCi()) GTEST_FAIL() << (reason) << "; a test may not skip in CI"; \
        GTEST_SKIP() << (reason);                                                         \
    } while (false)
