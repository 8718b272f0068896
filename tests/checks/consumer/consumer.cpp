// SPDX-License-Identifier: Apache-2.0
#include <quorvel_vendor.h>

#include <stdio.h>
#include <string.h>

// Round-trips six bytes through the codec's exported functions, exits 1 on any mismatch, and
// otherwise prints the text.
int main() {
    const unsigned char bytes[] = {'v', 'e', 'n', 'd', 'o', 'r'};
    // Six bytes encode to 8 characters; the ninth stays zero and ends the string for %s.
    char text[9] = {};
    unsigned char back[6] = {};
    if (android::Base64_Encode(bytes, text, sizeof(bytes)) != 8 ||
        android::Base64_Decode(text, back, 8) != sizeof(bytes) ||
        memcmp(bytes, back, sizeof(bytes)) != 0) {
        (void)fprintf(stderr, "round trip failed: %s\n", text);
        return 1;
    }
    android::base64_cleanup(android::build_decoding_table());
    printf("%s\n", text);
    return 0;
}
