// One entry of a directory, open for the read of one range of its bytes.

#pragma once

#include <stdint.h>

namespace android {
namespace dump {

class EntryFile {
  public:
    EntryFile() = default;
    EntryFile(const EntryFile&) = delete;
    EntryFile& operator=(const EntryFile&) = delete;
    ~EntryFile();

    // Opens the entry at |path| for reading; false with errno set when it cannot be opened.
    bool open(const char* path);

    // Starts the range of |readSize| bytes at |offset|: learns the entry's kind and size and
    // sizes the range by them. A regular file's range starts there without a seek, as its
    // bytes are read by position; any other entry is sought to |offset|. False when the range
    // cannot start there: an offset beyond what a file offset holds, or an entry whose seek
    // fails or lands elsewhere (a pipe, a terminal, /dev/zero).
    bool startRange(unsigned long offset, unsigned long readSize);

    // The most bytes that the range may yield: what a regular file holds from the offset on,
    // up to the read size; the read size for any other entry.
    unsigned long rangeSize() const { return mRangeSize; }
    // Whether rangeSize() was known in advance, so that all its bytes are expected to come:
    // a regular file's range.
    bool rangeSized() const { return mRangeSized; }

    // What fill() got: |count| bytes, then the end of the entry (|error| 0), or a read that
    // failed with the error number |error|.
    struct Filled {
        unsigned long count;
        int error;
    };
    // Reads the range's next bytes into |block| until |size| of them are in, the entry ends
    // or a read fails. A read that a signal interrupted is tried again.
    Filled fill(unsigned char* block, unsigned long size);

    // Closes the entry; false when close() reports an error.
    bool close();

  private:
    int mFd = -1;
    // A range sized in advance, a regular file's, is read at |mNext| with pread(); any other
    // from the position that the seek gave the entry.
    bool mRangeSized = false;
    int64_t mNext = 0;
    unsigned long mRangeSize = 0;
};

}  // namespace dump
}  // namespace android
