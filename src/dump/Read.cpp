// SPDX-License-Identifier: Apache-2.0
#include <log/log.h>
#include <stddef.h>

#include <algorithm>
#include <memory>
#include <new>

#include "dump/DumpService.h"
#include "dump/EntryFile.h"
#include "dump/EntryPath.h"
#include "dump/FileName.h"
#include "dump/ReadBlock.h"
#include "dump/ReadText.h"

namespace android {
namespace dump {
namespace {

constexpr char kName[] = "readAudioHalDumpFileContent";

Size outOfMemory(const EntryPath& filePath, Size size) {
    ALOGW("%s(), out of memory (file = %s, size = %zu)\n", kName, filePath.c_str(),
          static_cast<size_t>(size));
    return 0;
}

}  // namespace

// The export's parameters. NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
Size readEntry(const Directory& dir, const char* fileName, unsigned char** outData, Size offset,
               Size readSize) {
    if (readSize == 0) {
        ALOGW("%s(), readSize = 0\n", kName);
        return 0;
    }
    *outData = nullptr;
    if (!isSingleComponent(fileName)) {
        logRefusedName(kName);
        return 0;
    }
    // What is opened, and what every line below names. Without it there is nothing to open.
    const EntryPath filePath(dir, "", fileName);
    if (!filePath) return 0;

    // Plain system calls rather than stdio: a chunk costs an open, a stat, a read and a
    // close, and no stream buffer in between.
    EntryFile file;
    if (!file.open(filePath.c_str())) {
        ALOGW("%s(), fopen fail (file = %s, fp = %p)\n", kName, filePath.c_str(),
              static_cast<void*>(nullptr));
        return 0;
    }
    // A failed seek ends the read: reading on from the start would hand out bytes of another
    // range under this one's offset.
    if (!file.startAt(offset)) {
        ALOGW("%s(), fseek Error!!!", kName);
        return 0;
    }

    const Size range = file.rangeSize(readSize);
    ReadText text(range, file.sizedInAdvance());
    Size n = 0;
    if (range != 0) {
        const Size blockSize = std::min(range, kReadBlockSize);
        std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[blockSize]);
        if (block == nullptr) return outOfMemory(filePath, blockSize);
        while (n < range) {
            const Size want = std::min(blockSize, range - n);
            const EntryFile::Filled got = file.fill(block.get(), want);
            if (!text.append(block.get(), got.count)) {
                return outOfMemory(filePath, text.failedSize());
            }
            n += got.count;
            if (got.error != 0) {
                // What came before the error is handed out, as after the end of the file;
                // this line tells the two apart.
                ALOGW("%s(), fread fail (file = %s, errno = %d), input size(%zu)\n", kName,
                      filePath.c_str(), got.error, static_cast<size_t>(n));
                break;
            }
            if (got.count < want) break;  // the entry ended before the range
        }
    }
    if (n == 0) ALOGD("%s(), fread Error!!! input size(%zu)", kName, static_cast<size_t>(n));
    const Size encSize = text.length();
    if (encSize == 0) {
        ALOGW("%s(), Encode Error!!! input size(%zu), encSize(%zu)", kName, static_cast<size_t>(n),
              static_cast<size_t>(encSize));
    }
    if (!file.close()) ALOGE("%s(), fclose file (%s) error", kName, filePath.c_str());
    // char[], as base64_cleanup() releases it.
    *outData = reinterpret_cast<unsigned char*>(text.release());
    return encSize;
}

}  // namespace dump
}  // namespace android
