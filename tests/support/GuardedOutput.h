// SPDX-License-Identifier: Apache-2.0
// Room for an output at any offset from a cache line, within one page or across a page
// boundary, with guard bytes on both sides that show a write outside it. Under
// AddressSanitizer everything around the output is poisoned as well, so that a write past
// its end, however far, is reported where it happens.

#pragma once

#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <new>
#include <vector>

#include "support/Sanitizers.h"
#include "support/Sentinel.h"

#if defined(QUORVEL_TEST_ASAN)
#include <sanitizer/asan_interface.h>
#endif

class GuardedOutput {
  public:
    // The offsets from a multiple of a cache line: every one of them, 0 to kOffsets - 1.
    static constexpr size_t kOffsets = 64;
    static constexpr size_t kGuardBytes = 64;
    static constexpr size_t kPage = 4096;

    // Room for outputs of up to |capacity| bytes.
    explicit GuardedOutput(size_t capacity)
        : before_(roundUpToPage(capacity / 2 + 2 * kGuardBytes + kOffsets)),
          size_(before_ + roundUpToPage(capacity + 2 * kGuardBytes + kOffsets)),
          storage_(static_cast<unsigned char*>(::operator new(size_, std::align_val_t{kPage}))) {}
    ~GuardedOutput() {
        unpoison();
        ::operator delete(storage_, std::align_val_t{kPage});
    }
    GuardedOutput(const GuardedOutput&) = delete;
    GuardedOutput& operator=(const GuardedOutput&) = delete;

    // Room for |size| bytes at |offset| bytes past a multiple of kOffsets, within one page
    // where it fits in one, or else across a page boundary, about its middle there. Both the
    // room and its guards hold kSentinel.
    unsigned char* place(size_t offset, size_t size, bool acrossPages) {
        unsigned char* const boundary = storage_ + before_;
        data_ = acrossPages ? boundary - kOffsets * (1 + size / (2 * kOffsets)) + offset
                            : boundary + kGuardBytes + offset;
        placed_ = size;
        unpoison();
        std::fill(data_ - kGuardBytes, data_ + size + kGuardBytes, kSentinel);
#if defined(QUORVEL_TEST_ASAN)
        ASAN_POISON_MEMORY_REGION(storage_, static_cast<size_t>(data_ - storage_));
        ASAN_POISON_MEMORY_REGION(data_ + size,
                                  static_cast<size_t>(storage_ + size_ - data_ - size));
#endif
        return data_;
    }

    std::vector<unsigned char> contents() const { return {data_, data_ + placed_}; }

    bool guardsIntact() {
        unpoison();
        const auto isSentinel = [](unsigned char byte) { return byte == kSentinel; };
        return std::all_of(data_ - kGuardBytes, data_, isSentinel) &&
               std::all_of(data_ + placed_, data_ + placed_ + kGuardBytes, isSentinel);
    }

  private:
    static size_t roundUpToPage(size_t size) { return (size + kPage - 1) / kPage * kPage; }
    void unpoison() {
#if defined(QUORVEL_TEST_ASAN)
        ASAN_UNPOISON_MEMORY_REGION(storage_, size_);
#endif
    }

    const size_t before_, size_;  // the bytes before the page boundary, and in all
    unsigned char* const storage_;
    unsigned char* data_ = nullptr;
    size_t placed_ = 0;
};
