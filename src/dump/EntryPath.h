// SPDX-License-Identifier: Apache-2.0
// The path of one entry of a directory, as the file calls receive it and the log lines print
// it.

#pragma once

#include "dump/DumpService.h"
#include "dump/GrowableArray.h"

namespace android {
namespace dump {

// The directory's path, |separator| and the entry's |name|, composed in full or not at all:
// false when memory runs out. A path cut short would name another file.
class EntryPath {
  public:
    EntryPath(const Directory& dir, const char* separator, const char* name);
    explicit operator bool() const { return mComposed; }
    // The zero-terminated path; only while the path is true.
    const char* c_str() const { return mText.data(); }

  private:
    Text mText;
    const bool mComposed;
};

}  // namespace dump
}  // namespace android
