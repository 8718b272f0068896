// SPDX-License-Identifier: Apache-2.0
#include <errno.h>
#include <log/log.h>
#include <unistd.h>

#include "dump/DumpService.h"
#include "dump/EntryPath.h"
#include "dump/FileName.h"

namespace android {
namespace dump {

void deleteEntry(const Directory& dir, const char* fileName) {
    static constexpr char kName[] = "delAudioHalDumpFile";
    if (!isSingleComponent(fileName)) {
        logRefusedName(kName);
        return;
    }
    // The deletion's path in the log contract: the directory's path, which ends in "/", then
    // a "/" of its own, then the name. The file system takes the two slashes as one.
    const EntryPath filePath(dir, "/", fileName);
    if (!filePath) return;

    // As remove() does it: a file, or else an empty directory.
    int error = 0;
    if (unlink(filePath.c_str()) != 0) {
        error = errno;
        if (error == EISDIR) error = rmdir(filePath.c_str()) == 0 ? 0 : errno;
    }
    if (error != 0) {
        ALOGW("%s(), Remove file %s fail (errno = %d)\n", kName, filePath.c_str(), error);
    } else {
        ALOGD("%s(), Remove file %s\n", kName, filePath.c_str());
    }
}

}  // namespace dump
}  // namespace android
