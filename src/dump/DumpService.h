// SPDX-License-Identifier: Apache-2.0
/*
 * The dump-file service's core: the listing, the chunked read and the deletion, in a
 * directory named by its path. The exports hand it the audio HAL's dump directory; the tests
 * hand it a scratch directory of their own, and so run the code that ships.
 *
 * The read and the deletion name their entry by a path composed in full or not at all, so
 * that no failure in composing a path can send an operation to another file; the listing
 * works relative to the directory that it opened.
 */

#pragma once

#include <utils/String8.h>

#include "dump/Size.h"

namespace android {
namespace dump {

// A directory, by its path. The path ends in "/" and outlives the object.
class Directory {
  public:
    explicit constexpr Directory(const char* path) : mPath(path) {}
    const char* path() const { return mPath; }

  private:
    const char* mPath;
};

// getAudioHalDumpFileList() on |dir|.
String8 listEntries(const Directory& dir);

// readAudioHalDumpFileContent() on |dir|.
Size readEntry(const Directory& dir, const char* fileName, unsigned char** outData, Size offset,
               Size readSize);

// delAudioHalDumpFile() on |dir|, without its result, which is always 1.
void deleteEntry(const Directory& dir, const char* fileName);

}  // namespace dump
}  // namespace android
