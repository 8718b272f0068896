// SPDX-License-Identifier: Apache-2.0
// The buffer codec as tests see it: through the exports, and through each kernel of this
// build's table, so that every codec test runs on every kernel that this CPU can run and
// says so of each one that it cannot.

#pragma once

#include <quorvel_vendor.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "codec/Driver.h"
#include "codec/KernelTable.h"
#include "codec/ScalarKernel.h"
#include "support/KernelReport.h"

// What a call returned and what it left in its output buffer.
template <typename Output>
struct Result {
    android::quorvel::Size returned;
    Output output;
};

// One way to reach the buffer codec: the exports, or one row of the table of kernels. A row's
// kernel is null where this CPU cannot run it.
struct Codec {
    std::string name;
    bool viaExports;
    const android::base64::Kernel* kernel;

    bool runs() const { return viaExports || kernel != nullptr; }

    android::quorvel::Size encode(const unsigned char* in, char* out,
                                  android::quorvel::Size length) const {
        return viaExports ? android::Base64_Encode(in, out, length)
                          : android::base64::encodeWith(in, out, length, *kernel);
    }
    android::quorvel::Size decode(const char* in, unsigned char* out,
                                  android::quorvel::Size length) const {
        return viaExports ? android::Base64_Decode(in, out, length)
                          : android::base64::decodeWith(in, out, length, *kernel);
    }

    // The calls on heap buffers of exactly the input's size and of exactly the room that the
    // caller must provide (the text's length; the decoded length D), so that
    // AddressSanitizer sees any access past either end.
    Result<std::string> encodeExact(const std::vector<unsigned char>& bytes) const {
        const android::quorvel::Size length = android::Base64_OutputSize(true, bytes.size());
        const std::unique_ptr<unsigned char[]> in = heapCopy(bytes.data(), bytes.size());
        const std::unique_ptr<char[]> out(new char[length]());
        const android::quorvel::Size returned = encode(in.get(), out.get(), bytes.size());
        return {returned, std::string(out.get(), length)};
    }
    Result<std::vector<unsigned char>> decodeExact(const std::string& text,
                                                   android::quorvel::Size room) const {
        const std::unique_ptr<char[]> in = heapCopy(text.data(), text.size());
        const std::unique_ptr<unsigned char[]> out(new unsigned char[room]());
        const android::quorvel::Size returned = decode(in.get(), out.get(), text.size());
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

// The exports, then every row of the table of kernels, those that this CPU cannot run among
// them.
inline std::vector<Codec> allCodecs() {
    std::vector<Codec> codecs = {{"exports", true, nullptr}};
    for (const android::base64::Kernel* kernel : android::base64::kernelTable()) {
        codecs.push_back({kernel->name, false, kernel->supported() ? kernel : nullptr});
    }
    return codecs;
}

// All but the scalar kernel, for the tests that take it as their reference.
inline std::vector<Codec> codecsBesideTheScalarKernel() {
    std::vector<Codec> codecs = allCodecs();
    codecs.erase(std::remove_if(codecs.begin(), codecs.end(),
                                [](const Codec& codec) {
                                    return codec.kernel == &android::base64::kScalarKernel;
                                }),
                 codecs.end());
    return codecs;
}

inline std::string codecName(const testing::TestParamInfo<Codec>& info) {
    return info.param.name;
}

// The base of every test that runs once per codec. A row that this CPU cannot run is
// skipped under its name, so that a kernel that never ran shows in the test output.
class OnEachCodec : public testing::TestWithParam<Codec> {
  protected:
    void SetUp() override {
        if (!GetParam().runs()) {
            GTEST_SKIP() << "this CPU cannot run the " << GetParam().name << " kernel";
        }
    }
};
