// SPDX-License-Identifier: Apache-2.0
// The one owner of a file descriptor, in the shape of libbase's android::base::unique_fd.

#pragma once

#include <errno.h>
#include <unistd.h>

#include <utility>

namespace android {
namespace dump {

// Holds one descriptor, or none (-1), and closes it when it is reset, replaced or destroyed.
// Move-only, so that a descriptor has one owner on every path. A close is never retried on
// EINTR: Linux has released the descriptor whatever close() returns, and a second close()
// could close one that another thread has opened meanwhile.
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : mFd(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : mFd(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return mFd; }
    bool ok() const { return mFd >= 0; }

    // Closes the descriptor held, if any, and holds |fd| instead; errno stays as it was, so
    // that the error of the call that gave |fd| can still be read.
    void reset(int fd = -1) {
        const int held = std::exchange(mFd, fd);
        if (held < 0) return;
        const int error = errno;
        ::close(held);
        errno = error;
    }

    // Gives the descriptor up, unclosed, to the caller; holds none.
    int release() { return std::exchange(mFd, -1); }

    // Closes the descriptor now, for a caller that reports a failed close: false when
    // close() reports an error (the descriptor is released all the same). Holds none.
    bool closeReportingError() {
        const int held = release();
        return held < 0 || ::close(held) == 0;
    }

  private:
    int mFd = -1;
};

}  // namespace dump
}  // namespace android
