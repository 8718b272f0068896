// SPDX-License-Identifier: Apache-2.0
// The text and record helpers' exports, on top of the buffer codec's: bytes to a String8 of
// their text, a text to a new buffer of its bytes, and the tool's records.

#include <quorvel_vendor.h>

#include <limits.h>
#include <log/log.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <memory>
#include <new>

#include "codec/Alphabet.h"

namespace android {

// The helpers' buffers are char[], the type that base64_cleanup() releases, and allocation
// failures become each one's failure result. Their log lines print unsigned long counts with
// %zu, as the formats have it; size_t is as wide as unsigned long on every Linux and Android
// ABI, so the casts lose nothing.
static_assert(sizeof(size_t) == sizeof(quorvel::Size), "%zu must print every quorvel::Size");

namespace {

std::unique_ptr<char[]> newZeroedBuffer(quorvel::Size size) {
    return std::unique_ptr<char[]>(new (std::nothrow) char[size]());
}

bool isSpace(unsigned char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The number form of a record, read as atoi() would but only within |size| bytes, which
// carry no terminating zero. Out-of-range values saturate to INT_MAX or INT_MIN.
int parseDecimal(const unsigned char* bytes, quorvel::Size size) {
    const unsigned char* const end = bytes + size;
    while (bytes != end && isSpace(*bytes)) ++bytes;
    bool negative = false;
    if (bytes != end && (*bytes == '+' || *bytes == '-')) negative = *bytes++ == '-';
    // The magnitude saturates at kLimit, out of range either way, so it cannot overflow
    // however many digits follow. In 32 bits: a checked 64-bit multiply on a 32-bit ABI is a
    // call into the compiler's runtime for some compilers (clang 13 on 32-bit ARM).
    constexpr uint32_t kLimit = uint32_t{INT_MAX} + 1;
    uint32_t magnitude = 0;
    for (; bytes != end && *bytes >= '0' && *bytes <= '9'; ++bytes) {
        const uint32_t digit = *bytes - '0';
        magnitude = magnitude > (kLimit - digit) / 10 ? kLimit : magnitude * 10 + digit;
    }
    if (negative) return magnitude >= kLimit ? INT_MIN : -static_cast<int>(magnitude);
    return magnitude > uint32_t{INT_MAX} ? INT_MAX : static_cast<int>(magnitude);
}

}  // namespace

String8 base64Encode(const unsigned char* data, quorvel::Size inputLength) {
    const quorvel::Size textLength = base64::encodedLength(inputLength);
    if (data == nullptr || textLength == 0) return String8("");
    std::unique_ptr<char[]> scratch(new (std::nothrow) char[textLength]);
    if (scratch == nullptr) return String8("");
    Base64_Encode(data, scratch.get(), inputLength);
    return String8(scratch.get(), textLength);
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the export takes its String8 by value.
unsigned char* base64Decode(String8 text, quorvel::Size* outLen) {
    const quorvel::Size length = text.length();
    if (length == 0) return nullptr;
    // At least one zero byte follows the decoded bytes.
    std::unique_ptr<char[]> decoded = newZeroedBuffer(base64::decodedCapacity(length) + 1);
    if (decoded == nullptr) {
        *outLen = 0;
        return nullptr;
    }
    *outLen = Base64_Decode(text.c_str(), reinterpret_cast<unsigned char*>(decoded.get()), length);
    if (*outLen == 0) {
        ALOGW("%s(), Decode Error!!!after decode (%p), encSize(%zu), decodeSize(%zu)",
              "base64Decode", decoded.get(), static_cast<size_t>(length), size_t{0});
        return nullptr;
    }
    return reinterpret_cast<unsigned char*>(decoded.release());
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the export takes its String8 by value.
int Quorvel_GetDecodedData(String8 text, quorvel::Size len, void* out) {
    static constexpr char kName[] = "Quorvel_GetDecodedData";
    const quorvel::Size length = text.length();
    if (length == 0) return 0;
    ALOGD("%s in, len = %zu", kName, static_cast<size_t>(len));

    const quorvel::Size capacity = base64::decodedCapacity(length);
    std::unique_ptr<char[]> record = newZeroedBuffer(capacity);
    if (record == nullptr) return 0;
    auto* bytes = reinterpret_cast<unsigned char*>(record.get());
    const quorvel::Size decoded = Base64_Decode(text.c_str(), bytes, length);

    // With this decoder that happens exactly when the length is not a multiple of 4.
    const bool consistent = decoded >= 1 && decoded <= capacity && decoded + 2 >= capacity;
    if (!consistent) {
        // The decoded bytes carry no terminating zero; log a bounded copy of them.
        const String8 shown(record.get(), decoded);
        ALOGE("%s(), Decode Error!!!after decode (%s), sz_in(%zu), sz_needed(%zu), sz_dec(%zu)",
              kName, shown.c_str(), static_cast<size_t>(length), static_cast<size_t>(capacity),
              static_cast<size_t>(decoded));
    }

    if (len == 0) {
        const int number = parseDecimal(bytes, decoded);
        ALOGD("%s len = 0 ret(%d)", kName, number);
        return number;
    }
    // Written so that it cannot wrap, as 4 + len would for len near ULONG_MAX.
    if (decoded < 4 || decoded - 4 != len) {
        ALOGD("%s decoded buffer isn't right format", kName);
        return 0;
    }
    memcpy(out, bytes + 4, len);
    return bytes[0];
}

}  // namespace android
