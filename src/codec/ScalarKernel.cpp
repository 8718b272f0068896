// The portable scalar kernel: the reference that every other kernel must match.

#include "codec/ScalarLoops.h"
#include "codec/Kernel.h"

namespace android {
namespace base64 {
namespace {

size_t encodeScalar(const unsigned char* in, size_t length, char* out) {
    return static_cast<size_t>(scalar::encodeWholeGroups(in, in + length, out).in - in);
}

size_t decodeScalar(const char* in, size_t groups, unsigned char* out) {
    scalar::decodeWholeGroups(reinterpret_cast<const unsigned char*>(in), groups, out);
    return groups;
}

constexpr Kernel kScalar = {"scalar", encodeScalar, decodeScalar};

}  // namespace

const Kernel& scalarKernel() {
    return kScalar;
}

}  // namespace base64
}  // namespace android
