// SPDX-License-Identifier: Apache-2.0
// 64-bit file offsets, sizes and times on 32-bit ABIs too: a dump may be larger than 2 GiB,
// and dated after January 2038. These are the C library's feature macros, which must come
// before its first header.
#define _FILE_OFFSET_BITS 64  // NOLINT(bugprone-reserved-identifier)
#define _TIME_BITS 64         // NOLINT(bugprone-reserved-identifier)

#include "dump/EntryFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>

namespace android {
namespace dump {

bool EntryFile::open(const char* path) {
    // Without blocking, so that a FIFO without a writer reads as empty instead of stalling
    // the caller; never as the caller's controlling terminal, which a terminal would become
    // for a session leader that has none (a daemon), to kill it when it hangs up; and
    // without leaking the descriptor into a child process that another thread starts.
    mFd.reset(::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    return mFd.ok();
}

bool EntryFile::startAt(Size offset) {
    // Offsets of 2^63 and above are negative as a file offset; no file reaches them.
    if (static_cast<uint64_t>(offset) > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) {
        return false;
    }
    mNext = static_cast<int64_t>(offset);
    struct stat status;
    mSizedInAdvance = fstat(mFd.get(), &status) == 0 && S_ISREG(status.st_mode);
    if (mSizedInAdvance) {
        // In 64 bits on every ABI: a file may hold more than a Size counts. Any offset of a
        // regular file can be begun at: pread() reads there without a seek.
        const uint64_t size = status.st_size > 0 ? static_cast<uint64_t>(status.st_size) : 0;
        mLeft = static_cast<uint64_t>(offset) < size ? size - offset : 0;
        return true;
    }
    // Anything else tells by the seek whether it can be positioned there at all.
    const auto position = static_cast<off_t>(offset);
    return lseek(mFd.get(), position, SEEK_SET) == position;
}

Size EntryFile::rangeSize(Size readSize) const {
    // Sized by what the file holds from the offset on, so that a large read size on a small
    // file costs nothing.
    if (mSizedInAdvance && mLeft < readSize) return static_cast<Size>(mLeft);
    return readSize;
}

EntryFile::Filled EntryFile::fill(unsigned char* block, Size size) {
    Size count = 0;
    while (count < size) {
        // A read that a signal interrupted is made again.
        const ssize_t n = TEMP_FAILURE_RETRY(
                mSizedInAdvance ? pread(mFd.get(), block + count, size - count, mNext)
                                : read(mFd.get(), block + count, size - count));
        if (n < 0) return {count, errno};
        if (n == 0) break;  // the end of the entry
        count += static_cast<Size>(n);
        // No wrap: a regular file's range ends inside it.
        if (mSizedInAdvance) mNext += n;
    }
    return {count, 0};
}

bool EntryFile::close() {
    return mFd.closeReportingError();
}

}  // namespace dump
}  // namespace android
