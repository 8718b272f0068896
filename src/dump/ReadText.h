// The text of a read, encoded block by block as the bytes arrive.

#pragma once

#include <memory>

namespace android {
namespace dump {

// The text lies in the char[] that base64_cleanup() releases.
class ReadText {
  public:
    // For a range of at most |mostBytes| bytes. When the range was sized in advance (a
    // regular file's), all of them are expected to come and the text is allocated once, at
    // its full size; otherwise it grows as the bytes arrive, doubling, never beyond the text
    // of |mostBytes|.
    ReadText(unsigned long mostBytes, bool rangeSized)
        : mMostBytes(mostBytes), mRangeSized(rangeSized) {}

    // Encodes the next |n| bytes of the range after the text so far; all but the last ones
    // come in multiples of 3, so that the texts join. False when memory runs out, or the text
    // would not fit in an unsigned long; failedSize() then tells how much was asked for.
    bool append(const unsigned char* bytes, unsigned long n);

    unsigned long length() const { return mLength; }
    unsigned long failedSize() const { return mFailedSize; }
    // The zero-terminated text, which the caller then owns, or null when there is none.
    char* release();

  private:
    bool makeRoom(unsigned long bytes);

    const unsigned long mMostBytes;
    const bool mRangeSized;
    std::unique_ptr<char[]> mText;
    unsigned long mCapacity = 0;
    unsigned long mBytes = 0;
    unsigned long mLength = 0;
    unsigned long mFailedSize = 0;
};

}  // namespace dump
}  // namespace android
