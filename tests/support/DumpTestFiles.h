// SPDX-License-Identifier: Apache-2.0
// Helpers shared by the dump-file service's tests: scratch files and what a read hands out.
// The log lines are in DumpLogLines.h.

#pragma once

#include <quorvel_vendor.h>

#include <gtest/gtest.h>

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "quorvel_vendor.h"
#include "support/String8Text.h"

namespace android {

// The exports' fixed directory, which tests of the exports find in the dump sandbox.
inline const std::string& dumpDir() {
    static const std::string path = "/data/vendor/audiohal/audio_dump/";
    return path;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): where, then what, as every call reads.
inline void writeFile(const std::string& path, const std::string& content) {
    FILE* file = fopen(path.c_str(), "wbe");
    if (file == nullptr) {
        ADD_FAILURE() << path << ": " << strerror(errno);
        return;
    }
    const size_t written = fwrite(content.data(), 1, content.size(), file);
    const int closed = fclose(file);
    ASSERT_EQ(content.size(), written) << path;
    ASSERT_EQ(0, closed) << path;
}

inline bool exists(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

inline std::string sizeOf(const std::string& path) {
    struct stat status;
    EXPECT_EQ(0, stat(path.c_str(), &status)) << path;
    return std::to_string(status.st_size);
}

// What a read hands out, with the buffer released.
struct Read {
    android::quorvel::Size result;
    bool null;
    std::string text;
};

// Runs |reader|(name, &out, offset, readSize), a read with the export's parameters.
template <typename Reader>
Read readWith(Reader reader, const char* name, android::quorvel::Size offset,
              android::quorvel::Size readSize) {
    unsigned char* out = reinterpret_cast<unsigned char*>(&out);  // anything but null
    const android::quorvel::Size result = reader(const_cast<char*>(name), &out, offset, readSize);
    Read r{result, out == nullptr, ""};
    if (out != nullptr) {
        r.text = reinterpret_cast<char*>(out);  // zero-terminated
        base64_cleanup(reinterpret_cast<char*>(out));
    }
    return r;
}

// The dash-padded Base64 text of |bytes|, through the buffer codec.
inline std::string encoded(const std::string& bytes) {
    std::string text(Base64_OutputSize(true, bytes.size()), '\0');
    text.resize(Base64_Encode(reinterpret_cast<const unsigned char*>(bytes.data()), text.data(),
                              bytes.size()));
    return text;
}

}  // namespace android
