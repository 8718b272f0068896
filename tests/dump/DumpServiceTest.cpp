// SPDX-License-Identifier: Apache-2.0
// The dump-file service's exports on their fixed directory. On a host this runs inside
// tests/support/dump-sandbox.sh, where /data is a private tmpfs. On a device it runs on the real
// directory, beside the audio HAL's own dumps: it creates entries of its own there, under
// names that no dump has, removes only those, and never changes the directory itself or
// anything outside it. What the core does on any directory is tested in DumpCoreTest.cpp.

#include <quorvel_vendor.h>

#include <gtest/gtest.h>

#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/DumpLogLines.h"
#include "support/DumpTestFiles.h"
#include "support/LogCapture.h"

namespace android {
namespace {

// The sandbox's directory is a scratch one, which a test may remove and recreate.
bool dumpDirIsScratch() {
    return getenv("QUORVEL_DUMP_DIR_IS_SCRATCH") != nullptr;
}

// The fields of a list text that belong to names beginning with |prefix|: the list of a
// directory that also holds what others wrote there.
std::string fieldsOf(const std::string& list, const std::string& prefix) {
    std::vector<std::string> fields;
    for (size_t start = 0; start <= list.size() && !list.empty();) {
        const size_t comma = std::min(list.find(',', start), list.size());
        fields.push_back(list.substr(start, comma - start));
        start = comma + 1;
    }
    std::string own;
    for (size_t i = 0; i + 1 < fields.size(); i += 2) {
        if (fields[i].compare(0, prefix.size(), prefix) != 0) continue;
        own += (own.empty() ? "" : ",") + fields[i] + "," + fields[i + 1];
    }
    return own;
}

Lines linesAbout(const Lines& lines, const std::string& prefix) {
    Lines about;
    for (const std::string& line : lines) {
        if (line.find(prefix) != std::string::npos) about.push_back(line);
    }
    return about;
}

class DumpService : public testing::Test {
  protected:
    void SetUp() override {
        struct stat status;
        ASSERT_EQ(0, stat(dumpDir().c_str(), &status))
                << dumpDir() << " is missing: on a host, run through tests/support/dump-sandbox.sh";
        // Names that no dump of the HAL has, and that sort together.
        mPrefix = "quorvel-test-" + std::to_string(getpid()) + "-";
        takeLogLines();
    }
    void TearDown() override {
        // Whatever the test removed itself is gone already.
        for (const std::string& name : mCreated) (void)remove((dumpDir() + name).c_str());
    }

    // The name of an entry of this test's own, removed again after the test.
    std::string own(const std::string& suffix) {
        mCreated.push_back(mPrefix + suffix);
        return mPrefix + suffix;
    }

    std::string mPrefix;
    std::vector<std::string> mCreated;
};

TEST_F(DumpService, ListsItsEntriesInByteOrderWithTheFixedPathInLogLines) {
    writeFile(dumpDir() + own("b.pcm"), std::string(10, 'b'));
    writeFile(dumpDir() + own("a.pcm"), std::string(512, 'a'));
    writeFile(dumpDir() + own("B.pcm"), "B");
    const std::string gone = own("0gone");
    ASSERT_EQ(0, symlink("missing-target", (dumpDir() + gone).c_str()));

    const std::string list = asString(getAudioHalDumpFileList());
    EXPECT_EQ(mPrefix + "B.pcm,1," + mPrefix + "a.pcm,512," + mPrefix + "b.pcm,10",
              fieldsOf(list, mPrefix));
    EXPECT_EQ(Lines{dump_lines::statError(dumpDir() + gone, gone)},
              linesAbout(takeLogLines(), mPrefix));
}

TEST_F(DumpService, ReadsAndDeletesByNameInTheFixedDirectory) {
    const std::string ten = own("ten");
    writeFile(dumpDir() + ten, "0123456789");
    const auto reader = [](char* name, unsigned char** out, android::quorvel::Size offset,
                           android::quorvel::Size readSize) {
        return readAudioHalDumpFileContent(name, out, offset, readSize);
    };
    const Read r = readWith(reader, ten.c_str(), 0, 100);
    EXPECT_EQ(16u, r.result);
    EXPECT_EQ("MDEyMzQ1Njc4OQ--", r.text);

    const std::string missing = mPrefix + "missing";
    const Read none = readWith(reader, missing.c_str(), 0, 512);
    EXPECT_EQ(0u, none.result);
    EXPECT_TRUE(none.null);

    EXPECT_EQ(1, delAudioHalDumpFile(ten.c_str()));
    EXPECT_FALSE(exists(dumpDir() + ten));
    EXPECT_EQ(1, delAudioHalDumpFile(missing.c_str()));
    EXPECT_EQ((Lines{dump_lines::fopenFail(dumpDir() + missing),
                     dump_lines::removed(dumpDir() + "/" + ten),
                     dump_lines::removeFail(dumpDir() + "/" + missing, ENOENT)}),
              takeLogLines());
}

// Only where the directory is a scratch one: this removes it.
TEST_F(DumpService, ListingIsEmptyWithoutEntriesOrDirectory) {
    if (!dumpDirIsScratch()) GTEST_SKIP() << "removes " << dumpDir() << ": sandbox only";
    EXPECT_EQ("", asString(getAudioHalDumpFileList()));
    const std::string dir = dumpDir().substr(0, dumpDir().size() - 1);
    ASSERT_EQ(0, rmdir(dir.c_str()));
    EXPECT_EQ("", asString(getAudioHalDumpFileList()));
    ASSERT_EQ(0, symlink("/nonexistent", dir.c_str()));
    EXPECT_EQ("", asString(getAudioHalDumpFileList()));
    EXPECT_EQ(Lines{}, takeLogLines());
    ASSERT_EQ(0, unlink(dir.c_str()));
    ASSERT_EQ(0, mkdir(dir.c_str(), 0755));
}

}  // namespace
}  // namespace android
