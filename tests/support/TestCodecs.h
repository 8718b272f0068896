// The buffer codec as tests see it: through the exports, and through each kernel that this
// build has and this CPU can run, so that every codec test runs on every kernel.

#pragma once

#include <quorvel_vendor.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "codec/Driver.h"
#include "codec/KernelTable.h"

// What a call returned and what it left in its output buffer.
template <typename Output>
struct Result {
    unsigned long returned;
    Output output;
};

struct Codec {
    std::string name;
    const android::base64::Kernel* kernel;  // null for the exports

    unsigned long encode(const unsigned char* in, char* out, unsigned long length) const {
        return kernel ? android::base64::encode(*kernel, in, out, length)
                      : android::Base64_Encode(in, out, length);
    }
    unsigned long decode(const char* in, unsigned char* out, unsigned long length) const {
        return kernel ? android::base64::decode(*kernel, in, out, length)
                      : android::Base64_Decode(in, out, length);
    }

    // The calls on heap buffers of exactly the input's size and of exactly the room that the
    // caller must provide (the text's length; the decoded length D), so that
    // AddressSanitizer sees any access past either end.
    Result<std::string> encodeExact(const std::vector<unsigned char>& bytes) const {
        const unsigned long length = android::Base64_OutputSize(true, bytes.size());
        const std::unique_ptr<unsigned char[]> in = heapCopy(bytes.data(), bytes.size());
        const std::unique_ptr<char[]> out(new char[length]());
        const unsigned long returned = encode(in.get(), out.get(), bytes.size());
        return {returned, std::string(out.get(), length)};
    }
    Result<std::vector<unsigned char>> decodeExact(const std::string& text,
                                                   unsigned long room) const {
        const std::unique_ptr<char[]> in = heapCopy(text.data(), text.size());
        const std::unique_ptr<unsigned char[]> out(new unsigned char[room]());
        const unsigned long returned = decode(in.get(), out.get(), text.size());
        return {returned, std::vector<unsigned char>(out.get(), out.get() + room)};
    }

  private:
    template <typename T>
    static std::unique_ptr<T[]> heapCopy(const T* data, size_t size) {
        std::unique_ptr<T[]> copy(new T[size]);
        std::copy(data, data + size, copy.get());
        return copy;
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
