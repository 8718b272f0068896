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
 *   zero(), bitAnd, add8, equal8, shiftRight32By4, shuffle (pshufb), multiplyAddPairs
 *   (pmaddubsw), multiplyAddWords (pmaddwd)
 *   storeGroups(out, v)  the 12 bytes at the bottom of each lane, one lane after the other;
 *                        it writes 4 bytes past the last lane's 12
 */

#pragma once

#include <stddef.h>

#include "Base64X86Tables.h"

#ifndef QUORVEL_X86_TARGET
#error "define QUORVEL_X86_TARGET to the target attributes of the including kernel"
#endif

namespace android {
namespace base64 {
namespace x86 {

template <typename Vector>
struct Decoder {
    using V = typename Vector::V;
    V lowClass, highClass, valueOffsets, gather, nibble, slash, mergePairs, mergeQuads;

    QUORVEL_X86_TARGET Decoder()
        : lowClass(Vector::table(kLowNibbleClass)),
          highClass(Vector::table(kHighNibbleClass)),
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
        const V low = O::bitAnd(chars, nibble);
        const V outside = O::bitAnd(O::shuffle(lowClass, low), O::shuffle(highClass, high));
        const V offsets = O::shuffle(valueOffsets, O::add8(O::equal8(chars, slash), high));
        // Characters outside the alphabet, the pad among them, are worth 0.
        const V values = O::bitAnd(O::add8(chars, offsets), O::equal8(outside, O::zero()));
        const V quads = O::multiplyAddWords(O::multiplyAddPairs(values, mergePairs), mergeQuads);
        return O::shuffle(quads, gather);
    }
};

// The kernel's decode: whole groups while a step's spare 4 bytes still lie within the
// 3 * groups + 1 bytes of room, that is while one group more than the step's follows.
template <typename Vector>
QUORVEL_X86_TARGET size_t decodeGroups(const char* in, size_t groups, unsigned char* out) {
    constexpr size_t kStep = Vector::kGroups;
    const Decoder<Vector> decode;
    size_t done = 0;
    // Two steps an iteration keep more work in flight.
    for (; groups - done >= 2 * kStep + 1; done += 2 * kStep, in += 8 * kStep, out += 6 * kStep) {
        const typename Vector::V first = decode(in), second = decode(in + 4 * kStep);
        Vector::storeGroups(out, first);
        Vector::storeGroups(out + 3 * kStep, second);
    }
    for (; groups - done >= kStep + 1; done += kStep, in += 4 * kStep, out += 3 * kStep) {
        Vector::storeGroups(out, decode(in));
    }
    return done;
}

}  // namespace x86
}  // namespace base64
}  // namespace android
