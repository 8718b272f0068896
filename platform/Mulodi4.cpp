// SPDX-License-Identifier: Apache-2.0
// compiler-rt's __mulodi4 for the 32-bit ARM builds whose clang calls it
// (cmake/DeviceFlags.cmake): the product of two 64-bit signed integers, as two's complement
// wraps it, with *overflow 1 where it does not fit and 0 where it does. It is compiled
// without the sanitizers, as its unsigned product wraps on purpose.

#include <stdint.h>

// NOLINTNEXTLINE(bugprone-reserved-identifier): the name is compiler-rt's
extern "C" __attribute__((visibility("hidden"))) int64_t __mulodi4(int64_t a, int64_t b,
                                                                   int* overflow) {
    // The magnitudes' product wraps as unsigned arithmetic does; it is exact unless dividing
    // it by one factor misses the other.
    const uint64_t magnitudeA = a < 0 ? 0 - static_cast<uint64_t>(a) : static_cast<uint64_t>(a);
    const uint64_t magnitudeB = b < 0 ? 0 - static_cast<uint64_t>(b) : static_cast<uint64_t>(b);
    const uint64_t product = magnitudeA * magnitudeB;
    const bool negative = (a < 0) != (b < 0);
    const uint64_t limit = (uint64_t{1} << 63) - (negative ? 0 : 1);
    *overflow = magnitudeA != 0 && (product / magnitudeA != magnitudeB || product > limit);
    return static_cast<int64_t>(negative ? 0 - product : product);
}
