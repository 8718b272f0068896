// SPDX-License-Identifier: Apache-2.0
/*
 * The x86 vector decoder, once for both widths: the SSSE3 kernel instantiates it on 16-byte
 * vectors, the AVX2 kernel on 32-byte ones (each 128-bit lane decoded alike). After Muła
 * and Lemire, "Faster Base64 Encoding and Decoding using AVX2 Instructions" (ACM
 * Transactions on the Web, 2018).
 *
 * The including file defines QUORVEL_X86_TARGET, the attributes of its instruction set, and
 * passes a Vector type with the operations below, each inline with those attributes:
 *   V            the vector type
 *   kGroups      groups per vector (4 per 128-bit lane)
 *   load(in)     the vector at in, unaligned
 *   table(t)     the 16 bytes of t in every lane
 *   bytes(b), words(w)   b or w in every byte or 32-bit slot
 *   bitAnd, add8, equal8, shiftRight32By4, shuffle (pshufb), keepWherePositive (psignb),
 *   multiplyAddPairs (pmaddubsw), multiplyAddWords (pmaddwd)
 *   storeGroups(out, v)  the 12 bytes at the bottom of each lane, one lane after the other,
 *                        in kStoredBytes bytes from out on
 */

#pragma once

#include <stddef.h>

#include "codec/ScalarLoops.h"
#include "codec/x86/Tables.h"

#ifndef QUORVEL_X86_TARGET
#error "define QUORVEL_X86_TARGET to the target attributes of the including kernel"
#endif

namespace android {
namespace base64 {
namespace x86 {

template <typename Vector>
struct Decoder {
    using V = typename Vector::V;
    V alphabetByLowNibble, alphabetByHighNibble, valueOffsets, gather, nibble, slash, mergePairs,
            mergeQuads;

    QUORVEL_X86_TARGET Decoder()
        : alphabetByLowNibble(Vector::table(kAlphabetByLowNibble)),
          alphabetByHighNibble(Vector::table(kAlphabetByHighNibble)),
          valueOffsets(Vector::table(kValueOffsets)),
          gather(Vector::table(kGatherBytes)),
          nibble(Vector::bytes(0x0f)),
          slash(Vector::bytes('/')),
          mergePairs(Vector::words(kMergePairs)),
          mergeQuads(Vector::words(kMergeQuads)) {}

    // The characters at |in| into their bytes, 12 at the bottom of each lane.
    QUORVEL_X86_TARGET V operator()(const char* in) const {
        using O = Vector;
        const V chars = O::load(in);
        const V high = O::bitAnd(O::shiftRight32By4(chars), nibble);
        // Positive for an alphabet character, 0 for any other: the lookup by the low nibble
        // takes the character itself as its index, as one from 0x80 up gives 0 anyway.
        const V inAlphabet = O::bitAnd(O::shuffle(alphabetByLowNibble, chars),
                                       O::shuffle(alphabetByHighNibble, high));
        const V offsets = O::shuffle(valueOffsets, O::add8(O::equal8(chars, slash), high));
        // Characters outside the alphabet, the pad among them, are worth 0: the sign
        // operation keeps a byte where the other operand is positive and zeroes it where it
        // is 0.
        const V values = O::keepWherePositive(O::add8(chars, offsets), inAlphabet);
        const V quads = O::multiplyAddWords(O::multiplyAddPairs(values, mergePairs), mergeQuads);
        return O::shuffle(quads, gather);
    }
};

// The bulk: whole groups while the 3 * groups + 1 bytes of room hold what a step
// stores, kStoredBytes from where its groups' bytes start.
template <typename Vector>
QUORVEL_X86_TARGET size_t decodeGroups(const char* in, size_t groups, unsigned char* out) {
    using V = typename Vector::V;
    constexpr size_t kStep = Vector::kGroups;
    const size_t room = 3 * groups + 1;
    if (room < Vector::kStoredBytes) return 0;
    const size_t steps = (room - Vector::kStoredBytes) / (3 * kStep) + 1;
    const Decoder<Vector> decode;
    // Two steps an iteration keep more work in flight (four are no faster), and a count of
    // them keeps the loop's own work to a decrement and a branch.
    for (size_t pairs = steps / 2; pairs > 0; --pairs, in += 8 * kStep, out += 6 * kStep) {
        const V first = decode(in), second = decode(in + 4 * kStep);
        Vector::storeGroups(out, first);
        Vector::storeGroups(out + 3 * kStep, second);
    }
    if (steps % 2 != 0) Vector::storeGroups(out, decode(in));
    return steps * kStep;
}

// The whole text: every group but the last in steps, then the rest on the scalar loops.
template <typename Vector>
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the kernels' call (Kernel.h).
QUORVEL_X86_TARGET void decode(const char* in, unsigned char* out, size_t length, size_t decoded) {
    const size_t groups = length / 4;
    const size_t done = decodeGroups<Vector>(in, groups - 1, out);
    scalar::decodeRest(reinterpret_cast<const unsigned char*>(in), groups, done,
                       scalar::padsOf(groups, decoded), out);
}

}  // namespace x86
}  // namespace base64
}  // namespace android
