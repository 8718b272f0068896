// SPDX-License-Identifier: Apache-2.0
/*
 * The x86 vector encoder, once for both widths: the SSSE3 kernel instantiates it on 16-byte
 * vectors, the AVX2 kernel on 32-byte ones (each 128-bit lane encoded alike). After Muła
 * and Lemire, "Faster Base64 Encoding and Decoding using AVX2 Instructions" (ACM
 * Transactions on the Web, 2018).
 *
 * Every helper is forced inline and the loops are written out, here as in the decoder
 * (DecoderLoop.h): the kernels must not depend on how far the optimiser unrolls or inlines,
 * which differs between compilers and levels.
 *
 * The including file defines QUORVEL_X86_TARGET, the attributes of its instruction set, and
 * passes a Vector type with the operations below, each inline with those attributes:
 *   V, kGroups, table(t), bytes(b), words(w), bitAnd, add8, shuffle   as for the decoder
 *                        (DecoderLoop.h)
 *   kStoreAlignment      the vector's width, to which the stores of characters are aligned
 *   bitOr, subtract8, subtractSaturated8 (unsigned), greater8 (signed),
 *   multiplyHigh16 (unsigned), multiplyLow16
 *   spreadTable()        the shuffle that puts each group of loadGroups() in a 32-bit slot
 *   loadGroups(in)       the vector that holds the 3 * kGroups bytes at in where
 *                        spreadTable() expects them; it may read up to 4 bytes before in,
 *                        and reads 4 bytes past them
 *   firstGroups(in)      the groups at in already in their slots, reading nothing before in
 *                        and 4 bytes past them
 *   store(out, v)        the whole vector at out, unaligned
 */

#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "codec/ScalarLoops.h"
#include "codec/x86/StoreAlignment.h"
#include "codec/x86/Tables.h"

#ifndef QUORVEL_X86_TARGET
#error "define QUORVEL_X86_TARGET to the target attributes of the including kernel"
#endif

namespace android {
namespace base64 {
namespace x86 {

template <typename Vector>
struct Encoder {
    using V = typename Vector::V;
    V spread, charOffsets, fieldsAC, multiplyAC, fieldsBD, multiplyBD, rangeBase, lastCapital;

    QUORVEL_X86_TARGET Encoder()
        : spread(Vector::spreadTable()),
          charOffsets(Vector::table(kCharOffsets)),
          fieldsAC(Vector::words(kFieldsAC)),
          multiplyAC(Vector::words(kMultiplyAC)),
          fieldsBD(Vector::words(kFieldsBD)),
          multiplyBD(Vector::words(kMultiplyBD)),
          rangeBase(Vector::bytes(kRangeBase)),
          lastCapital(Vector::bytes(kLastCapital)) {
        // Clang turns a multiply by these powers of two into two shifts and a blend, three
        // operations for one; an empty asm hides their values from it.
        __asm__("" : "+x"(multiplyBD));
    }

    // Groups, one in each 32-bit slot as bytes 1, 0, 2, 1, into their characters.
    QUORVEL_X86_TARGET V charsOfGroups(V groups) const {
        using O = Vector;
        // Bring each 6-bit field to the bottom of a byte: fields a and c by a multiply-high,
        // b and d by a multiply-low, each on the 16-bit half that holds it.
        const V values = O::bitOr(O::multiplyHigh16(O::bitAnd(groups, fieldsAC), multiplyAC),
                                  O::multiplyLow16(O::bitAnd(groups, fieldsBD), multiplyBD));
        // Reduce each value to the index of its range of characters; subtracting the
        // all-ones of the compare adds one.
        const V range = O::subtract8(O::subtractSaturated8(values, rangeBase),
                                     O::greater8(values, lastCapital));
        // Each range's characters lie at a fixed offset from their values.
        return O::add8(O::shuffle(charOffsets, range), values);
    }

    // The characters of the 3 * kGroups bytes at |in|, from one load that reads 4 bytes
    // past them (and, on the wider vectors, 4 before).
    QUORVEL_X86_TARGET V charsAt(const unsigned char* in) const {
        return charsOfGroups(Vector::shuffle(Vector::loadGroups(in), spread));
    }
};

// The kernel's encode: whole groups while a step's load, 4 bytes past its groups, stays
// within the 3 * groups bytes at |in|.
template <typename Vector>
QUORVEL_X86_TARGET size_t encodeGroups(const unsigned char* in, size_t groups, char* out) {
    using V = typename Vector::V;
    constexpr size_t kStep = Vector::kGroups;
    static_assert(Vector::kStoreAlignment == sizeof(V), "the stores align to the vector's width");
    // Stores at multiples of the vector's width never split a cache line: where the
    // characters can be aligned so, encode the first groups one by one until they are.
    const size_t leading = groupsToAlignment<Vector::kStoreAlignment>(out);
    // A step's load reads 4 bytes past its groups: two groups more must follow the first
    // step's.
    if (groups < leading + kStep + 2) return 0;
    for (size_t i = 0; i < leading; ++i, in += 3, out += 4) {
        const uint32_t chars =
                scalar::charsOfGroup(uint32_t{in[0]} << 16 | uint32_t{in[1]} << 8 | in[2]);
        memcpy(out, &chars, sizeof(chars));
    }
    const size_t steps = (3 * (groups - leading) - 4) / (3 * kStep);
    const Encoder<Vector> encode;

    // The first step loads so as to read nothing before |in|.
    Vector::store(out, encode.charsOfGroups(Vector::firstGroups(in)));
    in += 3 * kStep;
    out += 4 * kStep;
    // Two steps an iteration keep more work in flight (with four, GCC runs out of
    // registers), and a count of them keeps the loop's own work to a decrement and a branch.
    for (size_t pairs = (steps - 1) / 2; pairs > 0; --pairs, in += 6 * kStep, out += 8 * kStep) {
        const V first = encode.charsAt(in), second = encode.charsAt(in + 3 * kStep);
        Vector::store(out, first);
        Vector::store(out + 4 * kStep, second);
    }
    if ((steps - 1) % 2 != 0) Vector::store(out, encode.charsAt(in));
    return leading + steps * kStep;
}

}  // namespace x86
}  // namespace base64
}  // namespace android
