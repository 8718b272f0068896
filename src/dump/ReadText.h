// SPDX-License-Identifier: Apache-2.0
// The text of a read, encoded block by block as the bytes arrive.

#pragma once

#include <memory>

#include "dump/Size.h"

namespace android {
namespace dump {

// The text lies in the char[] that base64_cleanup() releases.
class ReadText {
  public:
    // For a range of at most |mostBytes| bytes. When the range was sized in advance (a
    // regular file's), all of them are expected to come and the text is allocated once, at
    // its full size; otherwise it grows as the bytes arrive, doubling, never beyond the text
    // of |mostBytes|.
    ReadText(Size mostBytes, bool sizedInAdvance)
        : mMostBytes(mostBytes), mSizedInAdvance(sizedInAdvance) {}

    // Encodes the next |n| bytes of the range after the text so far; all but the last ones
    // come in multiples of 3, so that the texts join. False when memory runs out, or the text
    // would not fit in a Size; failedSize() then tells how much was asked for.
    bool append(const unsigned char* bytes, Size n);

    Size length() const { return mLength; }
    Size failedSize() const { return mFailedSize; }
    // The zero-terminated text, which the caller then owns, or null when there is none.
    char* release();

  private:
    bool makeRoom(Size bytes);

    const Size mMostBytes;
    const bool mSizedInAdvance;
    std::unique_ptr<char[]> mText;
    Size mCapacity = 0;
    Size mBytes = 0;
    Size mLength = 0;
    Size mFailedSize = 0;
};

}  // namespace dump
}  // namespace android
