// The audio HAL dump-file service: listing, chunked reading and deletion of the entries of
// the dump directory, and the command keys that name those three requests.

#define LOG_TAG "Quorvel"
// 64-bit file sizes and offsets on 32-bit ABIs too.
#define _FILE_OFFSET_BITS 64

#include <quorvel_vendor.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <inttypes.h>
#include <log/log.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

#include "Base64Alphabet.h"

namespace android {
namespace {

// Written by the audio HAL; ends in "/" already.
constexpr char kDumpDir[] = "/data/vendor/audiohal/audio_dump/";

// The keys of the tool's requests for the list, a file's content and a deletion. Only
// loading and unloading the library touch them: they are constructed in this order and
// destroyed in the reverse one.
const String8 kDumpFileListKey("ZEP_GET_AUDIO_DUMP_FILE_LIST");
const String8 kDumpFileContentKey("ZEP_GET_AUDIO_DUMP_FILE_CONTENT");
const String8 kDumpFileDeleteKey("ZEP_DEL_AUDIO_DUMP_FILE");

bool isDotOrDotDot(const char* name) {
    return strcmp(name, ".") == 0 || strcmp(name, "..") == 0;
}

// Names come from the host-side tool: only a single path component may reach the file
// system, so that no request leaves the dump directory. A refusal is logged on behalf of
// |caller|.
bool acceptFileName(const char* caller, const char* name) {
    if (name != nullptr && name[0] != '\0' && !isDotOrDotDot(name) &&
        strchr(name, '/') == nullptr) {
        return true;
    }
    ALOGW("%s(), refused file name, not a single path component\n", caller);
    return false;
}

// What scandir() hands out, released on every path. On a failed scan it holds nothing.
class ScanResult {
  public:
    ScanResult() = default;
    ScanResult(const ScanResult&) = delete;
    ScanResult& operator=(const ScanResult&) = delete;
    ~ScanResult() {
        for (int i = 0; i < mCount; ++i) free(mEntries[i]);
        free(mEntries);
    }

    bool scan(const char* dir) {
        mCount = scandir(dir, &mEntries, nullptr, alphasort);
        if (mCount < 0) {
            mEntries = nullptr;
            mCount = 0;
        }
        return mCount > 0;
    }
    const dirent* const* begin() const { return mEntries; }
    const dirent* const* end() const { return mEntries + mCount; }

  private:
    dirent** mEntries = nullptr;
    int mCount = 0;
};

// Closes on every path but the one that checks close() itself.
class UniqueFd {
  public:
    explicit UniqueFd(int fd) : mFd(fd) {}
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() {
        if (mFd >= 0) close(mFd);
    }
    int get() const { return mFd; }
    int release() { return std::exchange(mFd, -1); }

  private:
    int mFd;
};

// Opens without blocking, so that a FIFO without a writer reads as empty instead of
// stalling the caller, and without leaking the descriptor into a child process.
UniqueFd openForReading(const char* path) {
    return UniqueFd(open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
}

// What a read of |readSize| bytes at |offset| can yield. Only a regular file's size is known
// in advance; any other entry may yield up to |readSize|.
struct Extent {
    unsigned long size;
    bool insideRegularFile;  // a regular file, and |offset| lies before its end
};

Extent extentOf(int fd, unsigned long offset, unsigned long readSize) {
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return {readSize, false};
    // Compared in 64 bits: where unsigned long is 32 bits, a file's size may not fit in it.
    const auto size = static_cast<uint64_t>(status.st_size);
    if (offset >= size) return {0, false};
    return {static_cast<unsigned long>(std::min<uint64_t>(readSize, size - offset)), true};
}

// Reads until |size| bytes are in, the end of the file, or an error, as fread() would; a
// short count needs no further inquiry. Reads at |at|, or from the current position when
// |at| is negative.
unsigned long readFully(int fd, unsigned char* bytes, unsigned long size, off_t at) {
    unsigned long done = 0;
    while (done < size) {
        const ssize_t n = at < 0 ? read(fd, bytes + done, size - done)
                                 : pread(fd, bytes + done, size - done, at + done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<unsigned long>(n);
    }
    return done;
}

}  // namespace

String8 getAudioHalDumpFileList() {
    String8 list("");
    ScanResult entries;
    if (!entries.scan(kDumpDir)) return list;

    for (const dirent* entry : entries) {
        const char* name = entry->d_name;
        if (isDotOrDotDot(name)) continue;
        String8 filePath(kDumpDir);
        filePath.append(name);
        struct stat status;
        const int retStat = stat(filePath.c_str(), &status);
        if (retStat < 0) {
            ALOGE("%s(), stat() error!, retStat = %d, filePath = %s, fileName = %s",
                  "getAudioHalDumpFileList", retStat, filePath.c_str(), name);
            continue;
        }
        char size[24];
        snprintf(size, sizeof(size), "%" PRId64, static_cast<int64_t>(status.st_size));
        // Appended in place, so the listing costs time linear in its length.
        if (list.length() != 0) list.append(",");
        list.append(name);
        list.append(",");
        list.append(size);
    }
    return list;
}

unsigned long readAudioHalDumpFileContent(char* fileName, unsigned char** outData,
                                          unsigned long offset, unsigned long readSize) {
    static constexpr char kName[] = "readAudioHalDumpFileContent";
    if (readSize == 0) {
        ALOGW("%s(), readSize = 0\n", kName);
        return 0;
    }
    *outData = nullptr;
    if (!acceptFileName(kName, fileName)) return 0;

    String8 filePath(kDumpDir);
    filePath.append(fileName);
    // Plain system calls rather than stdio: a chunk costs an open, a stat, a read and a
    // close, and no stream buffer in between.
    UniqueFd fd = openForReading(filePath.c_str());
    if (fd.get() < 0) {
        ALOGW("%s(), fopen fail (file = %s, fp = %p)\n", kName, filePath.c_str(),
              static_cast<void*>(nullptr));
        return 0;
    }

    // Sized by what the file can yield, so a large readSize on a small file costs nothing.
    const Extent extent = extentOf(fd.get(), offset, readSize);
    std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[extent.size]);
    if (bytes == nullptr) {
        ALOGW("%s(), out of memory (file = %s, size = %zu)\n", kName, filePath.c_str(),
              static_cast<size_t>(extent.size));
        return 0;
    }
    // A failed seek ends the read: reading on from the start would hand out bytes of
    // another range under this one's offset. Offsets of 2^63 and above are negative here.
    // Inside a regular file the seek cannot fail, and pread() saves it; anywhere else it
    // tells a pipe, or an offset that the file system cannot hold, from the end of the file.
    const auto position = static_cast<off_t>(offset);
    if (position < 0 ||
        (!extent.insideRegularFile && lseek(fd.get(), position, SEEK_SET) != position)) {
        ALOGW("%s(), fseek Error!!!", kName);
        return 0;
    }
    const unsigned long n =
            readFully(fd.get(), bytes.get(), extent.size, extent.insideRegularFile ? position : -1);
    if (n == 0) ALOGD("%s(), fread Error!!! input size(%zu)", kName, static_cast<size_t>(n));

    // The encoder fills all of the text but the terminating zero, so that is all there is
    // to clear.
    const unsigned long textSize = base64::encodedLength(n) + 1;
    std::unique_ptr<char[]> text(new (std::nothrow) char[textSize]);
    unsigned long encSize = 0;
    if (text == nullptr) {
        ALOGW("%s(), out of memory (file = %s, size = %zu)\n", kName, filePath.c_str(),
              static_cast<size_t>(textSize));
    } else {
        encSize = Base64_Encode(bytes.get(), text.get(), n);
        text[encSize] = '\0';
        if (encSize == 0) {
            text.reset();
            ALOGW("%s(), Encode Error!!! input size(%zu), encSize(%zu)", kName,
                  static_cast<size_t>(n), static_cast<size_t>(encSize));
        }
    }
    bytes.reset();
    if (close(fd.release()) != 0) ALOGE("%s(), fclose file (%s) error", kName, filePath.c_str());

    // char[], as base64_cleanup() releases it.
    *outData = reinterpret_cast<unsigned char*>(text.release());
    return encSize;
}

int delAudioHalDumpFile(const char* fileName) {
    static constexpr char kName[] = "delAudioHalDumpFile";
    if (!acceptFileName(kName, fileName)) return 1;
    String8 filePath(kDumpDir);
    filePath.append("/");
    filePath.append(fileName);
    if (remove(filePath.c_str()) != 0) {
        const int error = errno;
        ALOGW("%s(), Remove file %s fail (errno = %d)\n", kName, filePath.c_str(), error);
    } else {
        ALOGD("%s(), Remove file %s\n", kName, filePath.c_str());
    }
    return 1;
}

}  // namespace android
