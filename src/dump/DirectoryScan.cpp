// SPDX-License-Identifier: Apache-2.0
// 64-bit file sizes, inode numbers and times on 32-bit ABIs too: a dump may be larger than
// 2 GiB, and dated after January 2038. These are the C library's feature macros, which must
// come before its first header.
#define _FILE_OFFSET_BITS 64  // NOLINT(bugprone-reserved-identifier)
#define _TIME_BITS 64         // NOLINT(bugprone-reserved-identifier)

#include "dump/DirectoryScan.h"

#include <errno.h>
#include <fcntl.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

#include "dump/FileName.h"

namespace android {
namespace dump {
namespace {

// The kernel's record of one entry as getdents64 writes it, the same on every ABI: a 64-bit
// inode number and offset, the record's length, the entry's type, then its zero-terminated
// name.
constexpr size_t kRecordLengthAt = 16;
constexpr size_t kNameAt = 19;

}  // namespace

DirectoryScan::~DirectoryScan() {
    if (mFd >= 0) close(mFd);
}

bool DirectoryScan::scan(const char* path) {
    mFd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (mFd < 0 || !readAll()) return false;
    const char* names = mNames.data();
    std::sort(mOffsets.data(), mOffsets.data() + mOffsets.size(),
              [names](size_t a, size_t b) { return strcmp(names + a, names + b) < 0; });
    return true;
}

// The getdents64 system call itself rather than readdir(): a C library's readdir() may
// report a failed read after the first batch as the end of the directory (glibc does so for
// ENOENT, restoring errno), which would make a partial directory look whole. The system call
// tells a failure (-1) from the end (0) on every C library and ABI.
bool DirectoryScan::readAll() {
    alignas(8) char batch[kBatchBytes];
    for (;;) {
        const auto got = syscall(SYS_getdents64, mFd, batch, sizeof(batch));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;  // the end of the directory
        const size_t filled = static_cast<size_t>(got);
        for (size_t at = 0; at < filled;) {
            // A record that does not fit what was read is no directory's: fail, not guess.
            if (filled - at <= kNameAt) return false;
            uint16_t length = 0;
            memcpy(&length, batch + at + kRecordLengthAt, sizeof(length));
            if (length <= kNameAt || length > filled - at) return false;
            const char* name = batch + at + kNameAt;
            if (memchr(name, '\0', length - kNameAt) == nullptr || !take(name)) return false;
            at += length;
        }
    }
}

bool DirectoryScan::take(const char* name) {
    if (isDotOrDotDot(name)) return true;
    const size_t offset = mNames.size();
    return mNames.append(name, strlen(name) + 1) && mOffsets.append(&offset, 1);
}

int DirectoryScan::sizeOf(const char* name, int64_t* size) const {
    struct stat status;
    const int result = fstatat(mFd, name, &status, 0);
    if (result == 0) *size = status.st_size;
    return result;
}

}  // namespace dump
}  // namespace android
