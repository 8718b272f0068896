// The buffer codec as tests see it: through the exports, and through each kernel that this
// build has and this CPU can run, so that every codec test runs on every kernel.

#pragma once

#include <quorvel_vendor.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base64Kernels.h"

struct Codec {
    std::string name;
    const android::base64::Kernel* kernel;  // null for the exports

    unsigned long encode(const unsigned char* in, char* out, unsigned long length) const {
        return kernel ? android::base64::encodeWith(*kernel, in, out, length)
                      : android::Base64_Encode(in, out, length);
    }
    unsigned long decode(const char* in, unsigned char* out, unsigned long length) const {
        return kernel ? android::base64::decodeWith(*kernel, in, out, length)
                      : android::Base64_Decode(in, out, length);
    }
};

// Test names and failure messages show the codec by its name.
inline void PrintTo(const Codec& codec, std::ostream* out) {
    *out << codec.name;
}

inline std::vector<Codec> allCodecs() {
    std::vector<Codec> codecs = {{"exports", nullptr}};
    for (const android::base64::Kernel* kernel : android::base64::supportedKernels()) {
        codecs.push_back({kernel->name, kernel});
    }
    return codecs;
}

inline std::string codecName(const testing::TestParamInfo<Codec>& info) {
    return info.param.name;
}
