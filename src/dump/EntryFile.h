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

    // Starts the read of |readSize| bytes at |offset|. False when the entry cannot be
    // positioned there: an offset beyond what a file offset holds, or an entry that cannot
    // seek (a pipe, a terminal).
    bool seek(unsigned long offset, unsigned long readSize);

    // The most bytes that the range may yield: what a regular file holds from the offset on,
    // up to the read size; the read size for any other entry.
    unsigned long rangeSize() const { return mRangeSize; }
    // Whether the range is a regular file's, whose bytes are all expected to come.
    bool rangeSizeKnown() const { return mRegular; }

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
    // A regular file is read at |mNext| with pread(); any other entry from the position that
    // the seek gave it.
    bool mRegular = false;
    int64_t mNext = 0;
    unsigned long mRangeSize = 0;
};

}  // namespace dump
}  // namespace android
