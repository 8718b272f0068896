// SPDX-License-Identifier: Apache-2.0
// The program that bench/arm/neon-mca.py traces for the exports' whole calls, as a device's
// caller makes them: Base64_Encode() on BYTES bytes, or Base64_Decode() on their text, twice,
// so that the second call, the one the script keeps, finds the dispatch's choice made. It
// includes only the library's public header, so that it builds with the sources of any
// revision of the library.
//
// usage: export_call_probe encode|decode BYTES

#include <quorvel_vendor.h>

#include <stdlib.h>
#include <string.h>

namespace {

unsigned char bytes[4096];
char text[(sizeof(bytes) + 2) / 3 * 4];
unsigned char decoded[sizeof(bytes) + 1];

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    char* end = nullptr;
    const unsigned long length = strtoul(argv[2], &end, 10);
    if (*end != '\0' || length == 0 || length > sizeof(bytes)) return 2;
    for (size_t i = 0; i < sizeof(bytes); ++i) bytes[i] = static_cast<unsigned char>(i * 167 + 13);
    const unsigned long textLength = (length + 2) / 3 * 4;

    if (strcmp(argv[1], "encode") == 0) {
        android::Base64_Encode(bytes, text, length);
        return android::Base64_Encode(bytes, text, length) == textLength ? 0 : 1;
    }
    if (strcmp(argv[1], "decode") != 0) return 2;
    if (android::Base64_Encode(bytes, text, length) != textLength) return 1;
    android::Base64_Decode(text, decoded, textLength);
    const unsigned long decodedLength = android::Base64_Decode(text, decoded, textLength);
    return decodedLength == length && memcmp(decoded, bytes, length) == 0 ? 0 : 1;
}
