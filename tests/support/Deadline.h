// SPDX-License-Identifier: Apache-2.0
// A call that may hang, ended in seconds: a test fails on its own, never by the runner's
// timeout.

#pragma once

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

namespace android {

// How long a call may take before it is taken to hang: far longer than any call of the tests
// takes, under an emulator and a sanitizer too.
constexpr unsigned kHangSeconds = 15;

// While it lives, a call that has not returned after kHangSeconds ends the test program,
// naming |what| hung. One at a time: it owns the process's alarm.
class Deadline {
  public:
    explicit Deadline(const std::string& what) {
        if (snprintf(sMessage, sizeof(sMessage), "%s: hung, ended after %u s\n", what.c_str(),
                     kHangSeconds) < 0) {
            sMessage[0] = '\0';
        }
        const auto ended = [](int) {
            const ssize_t written = write(STDERR_FILENO, sMessage, strlen(sMessage));
            _exit(written > 0 ? 1 : 2);
        };
        struct sigaction action = {};
        action.sa_handler = ended;
        if (sigaction(SIGALRM, &action, nullptr) != 0) abort();
        alarm(kHangSeconds);
    }
    ~Deadline() {
        alarm(0);
        (void)signal(SIGALRM, SIG_DFL);
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

  private:
    // Static, so that the handler needs nothing but the message.
    static inline char sMessage[512];
};

}  // namespace android
