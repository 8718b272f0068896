// The portable scalar kernel: the reference that every other kernel must match.

#include "codec/KernelTable.h"
#include "codec/ScalarLoops.h"

namespace android {
namespace base64 {
namespace {

size_t encodeScalar(const unsigned char* in, size_t groups, char* out) {
    scalar::encodeWholeGroups(in, in + groups * 3, out);
    return groups;
}

size_t decodeScalar(const char* in, size_t groups, unsigned char* out) {
    scalar::decodeWholeGroups(reinterpret_cast<const unsigned char*>(in), groups, out);
    return groups;
}

constexpr Kernel kScalar = {"scalar", encodeScalar, decodeScalar, nullptr, nullptr};

}  // namespace

const Kernel& scalarKernel() {
    return kScalar;
}

}  // namespace base64
}  // namespace android
