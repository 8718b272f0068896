// SPDX-License-Identifier: Apache-2.0
// The dump-file service's core on a private scratch directory: no sandbox, no root, any host
// or device. The fixture that the core's tests share.

#pragma once

#include <gtest/gtest.h>

#include <errno.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#include "dump/DumpService.h"
#include "support/DumpTestFiles.h"
#include "support/LogCapture.h"

namespace android {

inline std::string scratchBase() {
    const char* tmp = getenv("TMPDIR");
    if (tmp != nullptr && tmp[0] != '\0') return tmp;
#ifdef __ANDROID__
    return "/data/local/tmp";
#else
    return "/tmp";
#endif
}

inline void removeTree(const std::string& root) {
    nftw(
            root.c_str(),
            [](const char* path, const struct stat*, int, struct FTW*) { return remove(path); }, 16,
            FTW_DEPTH | FTW_PHYS);
}

// A scratch root holding the directory that the core works in, "dump/", so that a test can
// put files beside it, outside the directory.
class DumpCore : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = scratchBase() + "/quorvel-dump-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern.data())) << pattern << ": " << strerror(errno);
        mRoot = pattern + "/";
        mDirPath = mRoot + "dump/";
        ASSERT_EQ(0, mkdir(mDirPath.c_str(), 0755));
        takeLogLines();
    }
    void TearDown() override { removeTree(mRoot); }

    // The operations as the exports call them, on the scratch directory.
    std::string list() const { return asString(dump::listEntries(dir())); }
    Read read(const char* name, android::quorvel::Size offset,
              android::quorvel::Size readSize) const {
        return readIn(dir(), name, offset, readSize);
    }
    // The export's parameters, in the export's order.
    static Read readIn(
            const dump::Directory& dir, const char* name,
            android::quorvel::Size offset,  // NOLINT(bugprone-easily-swappable-parameters)
            android::quorvel::Size readSize) {
        return readWith(
                [&dir](char* n, unsigned char** out, android::quorvel::Size o,
                       android::quorvel::Size s) { return dump::readEntry(dir, n, out, o, s); },
                name, offset, readSize);
    }
    void deleteEntry(const char* name) const { dump::deleteEntry(dir(), name); }
    // An entry's path as the listing and the read name it; the deletion's has one "/" more.
    std::string path(const std::string& name) const { return mDirPath + name; }
    std::string deletionPath(const std::string& name) const { return mDirPath + "/" + name; }
    dump::Directory dir() const { return dump::Directory(mDirPath.c_str()); }

    std::string mRoot;
    std::string mDirPath;
};

}  // namespace android
