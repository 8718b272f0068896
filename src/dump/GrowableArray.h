// SPDX-License-Identifier: Apache-2.0
// A growable array of plain values that reports running out of memory instead of throwing,
// and the text built in one.

#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <type_traits>

namespace android {
namespace dump {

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
    // Empties the array, keeping its memory for what is appended next.
    void clear() { mSize = 0; }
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

// Characters, not zero-terminated unless a zero is appended.
using Text = GrowableArray<char>;

inline bool appendText(Text& text, const char* piece) {
    return text.append(piece, strlen(piece));
}

}  // namespace dump
}  // namespace android
