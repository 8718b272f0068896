// SPDX-License-Identifier: Apache-2.0
// What every operation of the core shares: the names it takes, the directory it is handed,
// the descriptors it needs and the callers it serves at once. Each operation on its own is
// in ListingTest.cpp, ReadTest.cpp and DeletionTest.cpp.

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ScratchDirectory.h"
#include "support/DumpLogLines.h"

namespace android {
namespace {

TEST_F(DumpCore, WithoutItsDirectoryEveryOperationFailsAsOnAMissingEntry) {
    writeFile(mRoot + "file", "not a directory");
    const std::pair<std::string, int> cases[] = {{mRoot + "missing/", ENOENT},
                                                 {mRoot + "file/", ENOTDIR}};
    for (const auto& [dirPath, error] : cases) {
        const dump::Directory dir(dirPath.c_str());
        const Read r = readIn(dir, "a", 0, 512);
        EXPECT_EQ(0u, r.result) << dirPath;
        EXPECT_TRUE(r.null) << dirPath;
        dump::deleteEntry(dir, "a");
        EXPECT_EQ((Lines{dump_lines::fopenFail(dirPath + "a"),
                         dump_lines::removeFail(dirPath + "/a", error)}),
                  takeLogLines())
                << dirPath;
    }
}

// A name too long for a path fails as the file system would fail it: never with a path cut
// short.
TEST_F(DumpCore, NamesTooLongForAPathFailAsTheFileSystemFailsThem) {
    const std::string name(PATH_MAX, 'n');
    const Read r = read(name.c_str(), 0, 512);
    EXPECT_EQ(0u, r.result);
    EXPECT_TRUE(r.null);
    deleteEntry(name.c_str());
    EXPECT_EQ((Lines{dump_lines::fopenFail(path(name)),
                     dump_lines::removeFail(deletionPath(name), ENAMETOOLONG)}),
              takeLogLines());
}

TEST_F(DumpCore, RefusesNamesThatAreNotASingleComponent) {
    writeFile(mRoot + "x", "outside");
    ASSERT_EQ(0, mkdir(path("a").c_str(), 0755));
    writeFile(path("a/b"), "inside a subdirectory");
    const std::string outside = mRoot + "x";
    for (const char* name : {static_cast<const char*>(nullptr), "", ".", "..", "../x", "a/b", "/",
                             "a/", outside.c_str()}) {
        const std::string label = name ? name : "(null)";
        const Read r = read(name, 0, 64);
        EXPECT_EQ(0u, r.result) << label;
        EXPECT_TRUE(r.null) << label;
        EXPECT_EQ(Lines{dump_lines::readRefusedName()}, takeLogLines()) << label;
        deleteEntry(name);
        EXPECT_EQ(Lines{dump_lines::deleteRefusedName()}, takeLogLines()) << label;
    }
    EXPECT_TRUE(exists(outside));
    EXPECT_TRUE(exists(path("a/b")));
}

// Each operation needs one descriptor at most: a caller with a single one free is served.
// Meanwhile the test calls no member function of its own: the undefined-behaviour
// sanitizer's check of such a call may need descriptors too.
TEST_F(DumpCore, ServesACallerWithASingleDescriptorFree) {
    writeFile(path("a.pcm"), "abc");
    const dump::Directory directory = dir();
    const std::string removedLine = dump_lines::removed(deletionPath("a.pcm"));
    struct rlimit saved;
    ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &saved));
    // Every descriptor below a lowered limit taken, then one given back.
    int highest = 0;
    DIR* fds = opendir("/proc/self/fd");
    ASSERT_NE(nullptr, fds);
    for (const dirent* entry; (entry = readdir(fds)) != nullptr;) {
        highest = std::max(highest, static_cast<int>(strtol(entry->d_name, nullptr, 10)));
    }
    closedir(fds);
    struct rlimit lowered = saved;
    lowered.rlim_cur = static_cast<rlim_t>(highest) + 2;
    ASSERT_EQ(0, setrlimit(RLIMIT_NOFILE, &lowered));
    std::vector<int> taken;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(fd);
    const int error = errno;
    close(taken.back());
    taken.pop_back();

    const std::string listed = asString(dump::listEntries(directory));
    const Read r = readIn(directory, "a.pcm", 0, 3);
    dump::deleteEntry(directory, "a.pcm");

    for (const int fd : taken) close(fd);
    ASSERT_EQ(0, setrlimit(RLIMIT_NOFILE, &saved));
    ASSERT_EQ(EMFILE, error);
    EXPECT_EQ("a.pcm,3", listed);
    EXPECT_EQ("YWJj", r.text);
    EXPECT_FALSE(exists(path("a.pcm")));
    EXPECT_EQ(Lines{removedLine}, takeLogLines());
}

// Concurrent callers share only the directory, which changes under them.
TEST_F(DumpCore, ServesConcurrentCallers) {
    const std::string content(100000, 'q');
    for (int i = 0; i < 8; ++i) writeFile(path("shared" + std::to_string(i)), content);
    std::vector<std::thread> threads;
    threads.reserve(8);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([this, t, &content] {
            const std::string own = "own" + std::to_string(t);
            for (int round = 0; round < 50; ++round) {
                writeFile(path(own), content);
                EXPECT_FALSE(list().empty());
                const Read r = read(("shared" + std::to_string(round % 8)).c_str(), 4096, 3000);
                EXPECT_EQ(4000u, r.result);
                deleteEntry(own.c_str());
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    takeLogLines();
}

}  // namespace
}  // namespace android
