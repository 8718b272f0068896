// 64-bit file sizes, inode numbers and times on 32-bit ABIs too: a dump may be larger than
// 2 GiB, and dated after January 2038.
#define _FILE_OFFSET_BITS 64
#define _TIME_BITS 64

#include "dump/DirectoryScan.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "dump/FileName.h"

namespace android {
namespace dump {

bool DirectoryScan::scan(const char* path) {
    const int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    mDir.reset(fdopendir(fd));
    if (mDir == nullptr) {
        close(fd);
        return false;
    }
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(mDir.get());
        if (entry == nullptr) {
            if (errno != 0) return false;
            break;
        }
        if (isDotOrDotDot(entry->d_name)) continue;
        const size_t offset = mNames.size();
        if (!mNames.append(entry->d_name, strlen(entry->d_name) + 1) ||
            !mOffsets.append(&offset, 1)) {
            return false;
        }
    }
    const char* names = mNames.data();
    std::sort(mOffsets.data(), mOffsets.data() + mOffsets.size(),
              [names](size_t a, size_t b) { return strcmp(names + a, names + b) < 0; });
    return true;
}

int DirectoryScan::sizeOf(const char* name, int64_t* size) const {
    struct stat status;
    const int result = fstatat(dirfd(mDir.get()), name, &status, 0);
    if (result == 0) *size = status.st_size;
    return result;
}

}  // namespace dump
}  // namespace android
