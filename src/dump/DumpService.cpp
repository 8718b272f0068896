// 64-bit file offsets and sizes on 32-bit ABIs too: dumps may be larger than 2 GiB.
#define _FILE_OFFSET_BITS 64

#define LOG_TAG "Quorvel"

#include "dump/DumpService.h"

#include <quorvel_vendor.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <log/log.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "codec/Alphabet.h"

namespace android {
namespace dump {
namespace {

// A growable array of plain values that reports running out of memory instead of throwing.
// It doubles its capacity, so that building a text piece by piece costs time linear in its
// length whatever the allocator's realloc does. Nothing here wraps: Android's integer
// sanitizer would stop the process on an unsigned wrap.
template <typename T>
class GrowableArray {
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    GrowableArray() = default;
    GrowableArray(const GrowableArray&) = delete;
    GrowableArray& operator=(const GrowableArray&) = delete;
    ~GrowableArray() { free(mData); }

    // Appends |count| items, which must not lie in this array; false, leaving the array as
    // it was, when memory runs out.
    bool append(const T* items, size_t count) {
        if (count > mCapacity - mSize && !grow(count)) return false;
        if (count != 0) memcpy(mData + mSize, items, count * sizeof(T));
        mSize += count;
        return true;
    }
    T* data() { return mData; }
    const T* data() const { return mData; }
    size_t size() const { return mSize; }

  private:
    bool grow(size_t count) {
        constexpr size_t kMaxItems = SIZE_MAX / sizeof(T);
        if (count > kMaxItems - mSize) return false;
        const size_t needed = mSize + count;
        size_t capacity =
                mCapacity > kMaxItems / 2 ? kMaxItems : std::max<size_t>(mCapacity * 2, 64);
        if (capacity < needed) capacity = needed;
        T* grown = static_cast<T*>(realloc(mData, capacity * sizeof(T)));
        if (grown == nullptr) return false;
        mData = grown;
        mCapacity = capacity;
        return true;
    }

    T* mData = nullptr;
    size_t mSize = 0;
    size_t mCapacity = 0;
};

using Text = GrowableArray<char>;

bool appendText(Text& text, const char* piece) {
    return text.append(piece, strlen(piece));
}

// An entry's path as log lines print it: the directory's path, |separator| and the name.
// It is false when memory runs out, and the line is then dropped, as a log may drop any
// line; a line with a path cut short would name another file.
class LogPath {
  public:
    LogPath(const Directory& dir, const char* separator, const char* name)
        : mComposed(appendText(mText, dir.path()) && appendText(mText, separator) &&
                    appendText(mText, name) && mText.append("", 1)) {}
    explicit operator bool() const { return mComposed; }
    const char* c_str() const { return mText.data(); }

  private:
    Text mText;
    const bool mComposed;
};

bool isDotOrDotDot(const char* name) {
    return strcmp(name, ".") == 0 || strcmp(name, "..") == 0;
}

// Names come from the host-side tool: only a single path component may reach the file
// system, so that no request leaves the directory. A refusal is logged on behalf of
// |caller|.
bool acceptFileName(const char* caller, const char* name) {
    if (name != nullptr && name[0] != '\0' && !isDotOrDotDot(name) &&
        strchr(name, '/') == nullptr) {
        return true;
    }
    ALOGW("%s(), refused file name, not a single path component\n", caller);
    return false;
}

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

// The names of a directory's entries but "." and "..", in byte order, whatever the
// locale's collation. Held as one block of zero-terminated names and their offsets, so a
// scan costs two growing allocations however many entries it finds.
class SortedNames {
  public:
    // False when the directory cannot be read to its end or memory runs out.
    bool scan(int dirFd) {
        // A description of its own, so that the scan starts at the first entry whatever the
        // handed descriptor has read, and works on an O_PATH descriptor too.
        const int fd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return false;
        DIR* dir = fdopendir(fd);
        if (dir == nullptr) {
            close(fd);
            return false;
        }
        const std::unique_ptr<DIR, int (*)(DIR*)> closer(dir, closedir);
        for (;;) {
            errno = 0;
            const dirent* entry = readdir(dir);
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
    size_t size() const { return mOffsets.size(); }
    const char* operator[](size_t i) const { return mNames.data() + mOffsets.data()[i]; }

  private:
    GrowableArray<char> mNames;
    GrowableArray<size_t> mOffsets;
};

// Enough for every int64_t in decimal, its sign included.
constexpr size_t kMaxDecimalLength = 20;

// Writes |value| in decimal to |out|: digits, a minus sign only before a negative value, no
// leading zeros. Returns the number of characters.
size_t formatDecimal(int64_t value, char (&out)[kMaxDecimalLength]) {
    // Taken apart as unsigned, so that the most negative value needs no negation.
    uint64_t magnitude =
            value < 0 ? static_cast<uint64_t>(-(value + 1)) + 1 : static_cast<uint64_t>(value);
    char digits[kMaxDecimalLength];
    size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    size_t length = 0;
    if (value < 0) out[length++] = '-';
    while (count > 0) out[length++] = digits[--count];
    return length;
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
    // 64 bits on every ABI: a file may be larger than an unsigned long can count.
    const uint64_t size = status.st_size > 0 ? static_cast<uint64_t>(status.st_size) : 0;
    if (offset >= size) return {0, false};
    const uint64_t left = size - offset;
    return {left < readSize ? static_cast<unsigned long>(left) : readSize, true};
}

// Offsets of 2^63 and above are negative as a file offset; no file reaches them.
bool fitsFileOffset(unsigned long offset) {
    return static_cast<uint64_t>(offset) <=
           static_cast<uint64_t>(std::numeric_limits<off_t>::max());
}

// Reads until |size| bytes are in, the end of the file, or an error, as fread() would; a
// short count needs no further inquiry. Reads at |at|, or from the current position when
// |at| is negative.
unsigned long readFully(int fd, unsigned char* bytes, unsigned long size, off_t at) {
    unsigned long done = 0;
    while (done < size) {
        const ssize_t n =
                at < 0 ? read(fd, bytes + done, size - done)
                       : pread(fd, bytes + done, size - done, at + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<unsigned long>(n);
    }
    return done;
}

// The bytes of a read go through a block of this size, a multiple of 3 so that the texts of
// whole blocks join into the text of all their bytes.
constexpr unsigned long kReadBlockSize = 3ul << 18;  // 768 KiB
static_assert(kReadBlockSize % 3 == 0);

// Room for the text of |bytes| bytes and its terminating zero, or 0 when that does not fit
// in an unsigned long.
unsigned long textCapacity(unsigned long bytes) {
    const unsigned long length = base64::encodedLength(bytes);
    return bytes != 0 && length == 0 ? 0 : length + 1;
}

// The text of a read, in the char[] that base64_cleanup() releases, encoded block by block.
// Sized up front by what a regular file can yield; for any other entry it grows as bytes
// arrive, never by the read size alone.
class ReadText {
  public:
    // Room for the text of |bytes| bytes, at most |limit|; false when memory runs out.
    bool reserve(unsigned long bytes, unsigned long limit) {
        const unsigned long needed = textCapacity(bytes);
        if (needed == 0) {
            mFailedSize = ULONG_MAX;  // more than an unsigned long counts
            return false;
        }
        if (needed <= mCapacity) return true;
        unsigned long capacity = mCapacity > ULONG_MAX / 2 ? ULONG_MAX : mCapacity * 2;
        const unsigned long most = textCapacity(limit);
        if (most != 0 && capacity > most) capacity = most;
        if (capacity < needed) capacity = needed;
        std::unique_ptr<char[]> grown(new (std::nothrow) char[capacity]);
        if (grown == nullptr) {
            mFailedSize = capacity;
            return false;
        }
        if (mLength != 0) memcpy(grown.get(), mText.get(), mLength);
        mText = std::move(grown);
        mCapacity = capacity;
        return true;
    }
    // Encodes |n| bytes after the text so far; reserve() made room for them.
    void encode(const unsigned char* bytes, unsigned long n) {
        mLength += Base64_Encode(bytes, mText.get() + mLength, n);
    }
    unsigned long length() const { return mLength; }
    unsigned long failedSize() const { return mFailedSize; }
    // The zero-terminated text, or null when there is none.
    char* release() {
        if (mLength == 0) return nullptr;
        mText[mLength] = '\0';
        return mText.release();
    }

  private:
    std::unique_ptr<char[]> mText;
    unsigned long mCapacity = 0;
    unsigned long mLength = 0;
    unsigned long mFailedSize = 0;
};

// |dir| followed by |name|, in |out|; false when it does not fit, which no file system
// would take either.
template <size_t kSize>
bool joinPath(char (&out)[kSize], const char* dir, const char* name) {
    const size_t dirLength = strlen(dir);
    const size_t nameLength = strlen(name);
    if (dirLength >= kSize || nameLength >= kSize - dirLength) {
        errno = ENAMETOOLONG;
        return false;
    }
    memcpy(out, dir, dirLength);
    memcpy(out + dirLength, name, nameLength + 1);
    return true;
}

}  // namespace

Directory::~Directory() {
    if (mOwned && mFd >= 0) close(mFd);
}

int Directory::openEntry(const char* name, int flags) {
    if (mOwned) {
        char path[PATH_MAX];
        return joinPath(path, mPath, name) ? open(path, flags) : -1;
    }
    const int dirFd = fd();
    return dirFd < 0 ? -1 : openat(dirFd, name, flags);
}

int Directory::removeEntry(const char* name) {
    if (mOwned) {
        char path[PATH_MAX];
        return joinPath(path, mPath, name) ? remove(path) : -1;
    }
    const int dirFd = fd();
    if (dirFd < 0) return -1;
    // As remove() does it: a file, or else an empty directory.
    if (unlinkat(dirFd, name, 0) == 0) return 0;
    if (errno != EISDIR) return -1;
    return unlinkat(dirFd, name, AT_REMOVEDIR);
}

int Directory::fd() {
    if (mOwned && !mOpened) {
        mOpened = true;
        // Enough to work relative to it; the scan opens it for reading itself.
        mFd = open(mPath, O_PATH | O_DIRECTORY | O_CLOEXEC);
        mOpenError = errno;
    }
    if (mFd < 0) errno = mOwned ? mOpenError : EBADF;
    return mFd;
}

String8 listEntries(Directory& dir) {
    static constexpr char kName[] = "getAudioHalDumpFileList";
    const int dirFd = dir.fd();
    SortedNames names;
    if (dirFd < 0 || !names.scan(dirFd)) return String8("");

    Text list;
    for (size_t i = 0; i < names.size(); ++i) {
        const char* name = names[i];
        struct stat status;
        const int retStat = fstatat(dirFd, name, &status, 0);
        if (retStat < 0) {
            const LogPath filePath(dir, "", name);
            if (filePath) {
                ALOGE("%s(), stat() error!, retStat = %d, filePath = %s, fileName = %s", kName,
                      retStat, filePath.c_str(), name);
            }
            continue;
        }
        char size[kMaxDecimalLength];
        const size_t sizeLength = formatDecimal(status.st_size, size);
        // Any piece lost would tear the list: the empty text is the failure result.
        if ((list.size() != 0 && !list.append(",", 1)) || !appendText(list, name) ||
            !list.append(",", 1) || !list.append(size, sizeLength)) {
            return String8("");
        }
    }
    if (list.size() == 0) return String8("");
    // One construction, whatever the platform's String8 does on appends. A failed one gives
    // the empty text, but check: anything shorter would be a torn list.
    String8 text(list.data(), list.size());
    if (text.length() != list.size()) return String8("");
    return text;
}

unsigned long readEntry(Directory& dir, const char* fileName, unsigned char** outData,
                        unsigned long offset, unsigned long readSize) {
    static constexpr char kName[] = "readAudioHalDumpFileContent";
    if (readSize == 0) {
        ALOGW("%s(), readSize = 0\n", kName);
        return 0;
    }
    *outData = nullptr;
    if (!acceptFileName(kName, fileName)) return 0;

    // Plain system calls rather than stdio: a chunk costs an open, a stat, a read and a
    // close, and no stream buffer in between.
    // Without blocking, so that a FIFO without a writer reads as empty instead of stalling
    // the caller, and without leaking the descriptor into a child process.
    UniqueFd fd(dir.openEntry(fileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        const LogPath filePath(dir, "", fileName);
        if (filePath) {
            ALOGW("%s(), fopen fail (file = %s, fp = %p)\n", kName, filePath.c_str(),
                  static_cast<void*>(nullptr));
        }
        return 0;
    }
    const auto outOfMemory = [&](unsigned long size) {
        const LogPath filePath(dir, "", fileName);
        if (filePath) {
            ALOGW("%s(), out of memory (file = %s, size = %zu)\n", kName, filePath.c_str(),
                  static_cast<size_t>(size));
        }
        return 0ul;
    };

    // Sized by what the file can yield, so a large readSize on a small file costs nothing.
    const Extent extent = extentOf(fd.get(), offset, readSize);
    // A failed seek ends the read: reading on from the start would hand out bytes of
    // another range under this one's offset. Inside a regular file the seek cannot fail,
    // and pread() saves it; anywhere else it tells a pipe, or an offset that the file system
    // cannot hold, from the end of the file.
    const auto position = static_cast<off_t>(fitsFileOffset(offset) ? offset : 0);
    if (!fitsFileOffset(offset) ||
        (!extent.insideRegularFile && lseek(fd.get(), position, SEEK_SET) != position)) {
        ALOGW("%s(), fseek Error!!!", kName);
        return 0;
    }

    ReadText text;
    unsigned long n = 0;
    if (extent.size != 0) {
        const unsigned long blockSize = std::min(extent.size, kReadBlockSize);
        std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[blockSize]);
        if (block == nullptr) return outOfMemory(blockSize);
        // A regular file's text is sized once, by what the file can yield; any other entry's
        // grows as its bytes arrive.
        if (extent.insideRegularFile && !text.reserve(extent.size, extent.size)) {
            return outOfMemory(text.failedSize());
        }
        while (n < extent.size) {
            const unsigned long want = std::min(blockSize, extent.size - n);
            const unsigned long got =
                    readFully(fd.get(), block.get(), want,
                              extent.insideRegularFile ? position + static_cast<off_t>(n) : -1);
            if (got == 0) break;
            // n + got is at most extent.size: no wrap.
            if (!text.reserve(n + got, extent.size)) return outOfMemory(text.failedSize());
            text.encode(block.get(), got);
            n += got;
            if (got < want) break;
        }
    }
    if (n == 0) ALOGD("%s(), fread Error!!! input size(%zu)", kName, static_cast<size_t>(n));
    const unsigned long encSize = text.length();
    if (encSize == 0) {
        ALOGW("%s(), Encode Error!!! input size(%zu), encSize(%zu)", kName, static_cast<size_t>(n),
              static_cast<size_t>(encSize));
    }
    if (close(fd.release()) != 0) {
        const LogPath filePath(dir, "", fileName);
        if (filePath) ALOGE("%s(), fclose file (%s) error", kName, filePath.c_str());
    }
    // char[], as base64_cleanup() releases it.
    *outData = reinterpret_cast<unsigned char*>(text.release());
    return encSize;
}

void deleteEntry(Directory& dir, const char* fileName) {
    static constexpr char kName[] = "delAudioHalDumpFile";
    if (!acceptFileName(kName, fileName)) return;
    const int error = dir.removeEntry(fileName) != 0 ? errno : 0;
    // The logged path has a "/" of its own between the directory's path, which ends in "/",
    // and the name: two slashes, as the tool's logs have always shown. Keep them.
    const LogPath filePath(dir, "/", fileName);
    if (!filePath) return;
    if (error != 0) {
        ALOGW("%s(), Remove file %s fail (errno = %d)\n", kName, filePath.c_str(), error);
    } else {
        ALOGD("%s(), Remove file %s\n", kName, filePath.c_str());
    }
}

}  // namespace dump
}  // namespace android
