// SPDX-License-Identifier: Apache-2.0
#include "dump/ReadText.h"

#include <string.h>

#include <limits>
#include <new>
#include <utility>

#include <quorvel_vendor.h>

namespace android {
namespace dump {
namespace {

constexpr Size kMaxSize = std::numeric_limits<Size>::max();

// Room for the text of |bytes| bytes and its terminating zero, or 0 when that does not fit
// in a Size.
Size textCapacity(Size bytes) {
    if (bytes == 0) return 1;
    // A multiple of 4, so one more never wraps.
    const Size length = Base64_OutputSize(true, bytes);
    return length == 0 ? 0 : length + 1;
}

}  // namespace

bool ReadText::append(const unsigned char* bytes, Size n) {
    if (n == 0) return true;
    // No wrap: a range yields at most mMostBytes.
    if (!makeRoom(mBytes + n)) return false;
    mLength += Base64_Encode(bytes, mText.get() + mLength, n);
    mBytes += n;
    return true;
}

bool ReadText::makeRoom(Size bytes) {
    const Size most = textCapacity(mMostBytes);
    const Size needed = mSizedInAdvance ? most : textCapacity(bytes);
    if (needed == 0) {
        mFailedSize = kMaxSize;  // more than a Size counts
        return false;
    }
    if (needed <= mCapacity) return true;
    // Doubled, so that a text that grows costs time linear in its length; never beyond the
    // whole range's.
    Size capacity = mCapacity > kMaxSize / 2 ? kMaxSize : mCapacity * 2;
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

char* ReadText::release() {
    if (mLength == 0) return nullptr;
    mText[mLength] = '\0';
    return mText.release();
}

}  // namespace dump
}  // namespace android
