// SPDX-License-Identifier: Apache-2.0
// A directory's entries, read once and sorted, with their status on demand.

#pragma once

#include <stddef.h>
#include <stdint.h>

#include "dump/GrowableArray.h"
#include "dump/UniqueFd.h"

namespace android {
namespace dump {

// The names of a directory's entries but "." and "..", in byte order, whatever the locale's
// collation. The directory is opened once, for the scan and for every status after it, so
// that a caller with a single descriptor free is served too. The names are held as one block
// of zero-terminated names and their offsets: a scan costs two growing allocations however
// many entries it finds.
class DirectoryScan {
  public:
    // The bytes of directory records that one read of the directory takes in: a directory
    // whose records exceed it is read in several batches.
    static constexpr size_t kBatchBytes = 8192;

    // Reads the directory at |path| to its end, in place of what an earlier scan read. False
    // when it cannot be opened, when any of its reads fails, or when memory runs out: a scan
    // is whole or it fails.
    bool scan(const char* path);

    size_t size() const { return mOffsets.size(); }
    const char* operator[](size_t i) const { return mNames.data() + mOffsets.data()[i]; }

    // The size of the entry |name| as stat() reports it, following a symbolic link: stat()'s
    // result, 0 or -1 with errno set; a stat() that a signal interrupted is made again. Only
    // after a scan that succeeded.
    int sizeOf(const char* name, int64_t* size) const;

  private:
    bool readAll();
    bool take(const char* name);

    UniqueFd mDir;
    GrowableArray<char> mNames;
    GrowableArray<size_t> mOffsets;
};

}  // namespace dump
}  // namespace android
