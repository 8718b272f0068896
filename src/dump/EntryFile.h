// SPDX-License-Identifier: Apache-2.0
// One entry of a directory, open for the read of one range of its bytes.

#pragma once

#include <stdint.h>

#include "dump/Size.h"
#include "dump/UniqueFd.h"

namespace android {
namespace dump {

class EntryFile {
  public:
    // Opens the entry at |path| for reading; false with errno set when it cannot be opened.
    bool open(const char* path);

    // Makes |offset| where the reads begin, and learns the entry's kind and size. A regular
    // file is read by position, without a seek; any other entry is sought to |offset|. False
    // when the reads cannot begin there: an offset beyond what a file offset holds, or an
    // entry whose seek fails or lands elsewhere (a pipe, a terminal, /dev/zero).
    bool startAt(Size offset);

    // Whether the entry's size was known in advance, so that rangeSize() is what the reads
    // will yield: a regular file's.
    bool sizedInAdvance() const { return mSizedInAdvance; }
    // The most bytes that a range of |readSize| bytes from the offset may yield: what a
    // regular file holds from there on, up to |readSize|; |readSize| for any other entry.
    Size rangeSize(Size readSize) const;

    // What fill() got: |count| bytes, then the end of the entry (|error| 0), or a read that
    // failed with the error number |error|.
    struct Filled {
        Size count;
        int error;
    };
    // Reads the next bytes into |block| until |size| of them are in, the entry ends or a read
    // fails. A read that a signal interrupted is tried again.
    Filled fill(unsigned char* block, Size size);

    // Closes the entry now; false when close() reports an error. Otherwise it is closed when
    // the object goes.
    bool close();

  private:
    UniqueFd mFd;
    // An entry sized in advance, a regular file, is read at |mNext| with pread(), and holds
    // |mLeft| bytes from there on; any other from the position that the seek gave it.
    bool mSizedInAdvance = false;
    int64_t mNext = 0;
    uint64_t mLeft = 0;
};

}  // namespace dump
}  // namespace android
