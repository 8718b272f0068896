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
 *   lastGroups(in)       the same, reading 4 bytes before in and nothing past the groups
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
        // Kept for clang, which turns a multiply by these powers of two into two shifts and a
        // blend, three operations for one: an empty asm hides their values from it.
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

// The whole buffer. Fewer bytes than a step's loads read go to the scalar loops alone.
// Otherwise: a first step from loads that read nothing before |in|, stored wherever the
// characters start; then steps from the first group whose characters lie at a multiple of the
// vector's width, which that first step overlaps where it did not end there; then the last
// whole groups as one step that ends where they end, overlapping the one before, from loads
// that read nothing past them; the last one or two bytes, if any, on the scalar loops.
template <typename Vector>
QUORVEL_X86_TARGET void encode(const unsigned char* in, char* out, size_t length) {
    constexpr size_t kStep = Vector::kGroups, kStepBytes = 3 * kStep;
    static_assert(Vector::kStoreAlignment == sizeof(typename Vector::V),
                  "the stores align to the vector's width");
    const unsigned char* const end = in + length;
    // A step's loads read 4 bytes past its groups, or 4 before them: the steps need two whole
    // groups beside one step's.
    if (length < kStepBytes + 6) return scalar::encodeRest(in, end, out);
    const unsigned char* const groupsEnd = end - length % 3;
    const Encoder<Vector> encode;

    Vector::store(out, encode.charsOfGroups(Vector::firstGroups(in)));
    // Stores at multiples of the vector's width never split a cache line; none is a whole
    // number of groups away where |out| is not a multiple of 4 bytes past one. Where one group
    // is, the step after the first goes on from the third, so as to read nothing before |in|.
    size_t next = groupsToAlignment<Vector::kStoreAlignment>(out);
    if (next == 0) next = kStep;
    if (next == 1) {
        Vector::store(out + 8, encode.charsOfGroups(Vector::lastGroups(in + 6)));
        next += kStep;
    }
    in += 3 * next;
    out += 4 * next;
    // Two steps an iteration keep more work in flight, while the second one's load stays
    // within the input.
    for (; static_cast<size_t>(end - in) >= 2 * kStepBytes + 4;
         in += 2 * kStepBytes, out += 8 * kStep) {
        const typename Vector::V first = encode.charsAt(in),
                                 second = encode.charsAt(in + kStepBytes);
        Vector::store(out, first);
        Vector::store(out + 4 * kStep, second);
    }
    // One or two single steps, from loads that read nothing past their groups; then the last
    // whole groups, fewer than a step's, as a step that ends where they end. The first step is
    // behind them all, so their loads' 4 bytes before the groups lie within the input.
    while (static_cast<size_t>(groupsEnd - in) >= kStepBytes) {
        Vector::store(out, encode.charsOfGroups(Vector::lastGroups(in)));
        in += kStepBytes;
        out += 4 * kStep;
    }
    if (in != groupsEnd) {
        const size_t left = static_cast<size_t>(groupsEnd - in) / 3;
        Vector::store(out + 4 * left - 4 * kStep,
                      encode.charsOfGroups(Vector::lastGroups(groupsEnd - kStepBytes)));
        in = groupsEnd;
        out += 4 * left;
    }
    scalar::encodeRest(in, end, out);
}

}  // namespace x86
}  // namespace base64
}  // namespace android
