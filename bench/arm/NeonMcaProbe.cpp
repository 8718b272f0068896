// One whole-buffer call for bench/arm/neon-mca.py to trace under qemu: encoding 64 KiB, or
// decoding their text, on the kernel named by the first argument. The script keeps the
// instructions executed from the driver's entry until it returns here.
//
// usage: neon_mca_probe encode|decode scalar|neon

#include <string.h>

#include "codec/Driver.h"
#include "codec/KernelTable.h"

using android::base64::Kernel;

namespace {

unsigned char bytes[64 * 1024];
char text[(sizeof(bytes) + 2) / 3 * 4];
unsigned char decoded[sizeof(bytes) + 1];

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const Kernel* kernel = &android::base64::scalarKernel();
    if (strcmp(argv[2], "neon") == 0) {
        kernel = android::base64::neonKernel();
    } else if (strcmp(argv[2], "scalar") != 0) {
        return 2;
    }
    for (size_t i = 0; i < sizeof(bytes); ++i) bytes[i] = static_cast<unsigned char>(i * 167 + 13);

    if (strcmp(argv[1], "encode") == 0) {
        return android::base64::encode(*kernel, bytes, text, sizeof(bytes)) == sizeof(text) ? 0 : 1;
    }
    // The text is made by the scalar kernel, outside the traced call.
    android::base64::encode(android::base64::scalarKernel(), bytes, text, sizeof(bytes));
    const unsigned long length = android::base64::decode(*kernel, text, decoded, sizeof(text));
    return length == sizeof(bytes) && memcmp(decoded, bytes, sizeof(bytes)) == 0 ? 0 : 1;
}
