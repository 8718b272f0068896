// SPDX-License-Identifier: Apache-2.0
// 64-bit file sizes, inode numbers and times on 32-bit ABIs too: a dump may be larger than
// 2 GiB, and dated after January 2038. These are the C library's feature macros, which must
// come before its first header.
#define _FILE_OFFSET_BITS 64  // NOLINT(bugprone-reserved-identifier)
#define _TIME_BITS 64         // NOLINT(bugprone-reserved-identifier)

#include "dump/DirectoryScan.h"

#include <dirent.h>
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

// The kernel's record of one entry as getdents64 writes it, read through the C library's
// declaration of it: the record's length, then the entry's zero-terminated name.
constexpr size_t kRecordLengthAt = offsetof(struct dirent64, d_reclen);
constexpr size_t kNameAt = offsetof(struct dirent64, d_name);
// The kernel's record (linux_dirent64) is the same on every ABI: a 64-bit inode number and
// offset, a 16-bit record length and an 8-bit type, then the name. A C library that
// declared it otherwise would have the fields read from the wrong bytes.
static_assert(kRecordLengthAt == 16 && sizeof(dirent64::d_reclen) == 2 &&
                      offsetof(struct dirent64, d_type) == 18 && kNameAt == 19,
              "dirent64 is not the kernel's getdents64 record on this ABI");

}  // namespace

bool DirectoryScan::scan(const char* path) {
    // Afresh: a scan before this one leaves neither its descriptor nor its names behind.
    mNames.clear();
    mOffsets.clear();
    mDir.reset(open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!mDir.ok() || !readAll()) return false;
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
        const auto got =
                TEMP_FAILURE_RETRY(syscall(SYS_getdents64, mDir.get(), batch, sizeof(batch)));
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
    // A status that a signal interrupted is asked for again: the entry is there to be listed.
    const int result = TEMP_FAILURE_RETRY(fstatat(mDir.get(), name, &status, 0));
    if (result == 0) *size = status.st_size;
    return result;
}

}  // namespace dump
}  // namespace android
