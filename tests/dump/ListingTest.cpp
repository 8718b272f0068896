// SPDX-License-Identifier: Apache-2.0
// The listing: every entry with its size, in byte order, and the entries whose status fails
// logged and left out.

// 64-bit times on 32-bit ABIs too, for the entries dated after 2038.
#define _FILE_OFFSET_BITS 64  // NOLINT(bugprone-reserved-identifier)
#define _TIME_BITS 64         // NOLINT(bugprone-reserved-identifier)

#include <fcntl.h>
#include <locale.h>
#include <stdint.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "ScratchDirectory.h"
#include "support/DumpLogLines.h"
#include "support/SkipOffCi.h"

namespace android {
namespace {

TEST_F(DumpCore, ListingIsEmptyWithoutEntriesOrDirectory) {
    EXPECT_EQ("", list());
    writeFile(mRoot + "file", "not a directory");
    for (const std::string& missing : {mRoot + "missing/", mRoot + "file/"}) {
        dump::Directory dir(missing.c_str());
        EXPECT_EQ("", asString(dump::listEntries(dir))) << missing;
    }
    EXPECT_EQ(Lines{}, takeLogLines());
}

TEST_F(DumpCore, ListsEveryEntryInByteOrderWithItsSize) {
    writeFile(path("b.pcm"), std::string(10, 'b'));
    writeFile(path("a.pcm"), std::string(512, 'a'));
    writeFile(path("B.pcm"), "B");
    writeFile(path("a,b"), "comma");
    writeFile(path(".hidden"), "dot");
    writeFile(path("x"), "");
    ASSERT_EQ(0, mkdir(path("sub").c_str(), 0755));
    ASSERT_EQ(0, symlink("a.pcm", path("link").c_str()));
    ASSERT_EQ(0, symlink("gone", path("0dangling").c_str()));

    EXPECT_EQ(".hidden,3,B.pcm,1,a,b,5,a.pcm,512,b.pcm,10,link,512,sub," + sizeOf(path("sub")) +
                      ",x,0",
              list());
    EXPECT_EQ(Lines{dump_lines::statError(path("0dangling"), "0dangling")}, takeLogLines());
}

TEST_F(DumpCore, ListingSkipsAFailedFirstEntryWithoutALeadingComma) {
    ASSERT_EQ(0, symlink("gone", path("A").c_str()));
    writeFile(path("b"), "12");
    ASSERT_EQ(0, mkdir(path("d").c_str(), 0755));
    EXPECT_EQ("b,2,d," + sizeOf(path("d")), list());
    EXPECT_EQ(Lines{dump_lines::statError(path("A"), "A")}, takeLogLines());
}

// Thousands of entries take several reads of the directory, and a list text far beyond the
// first allocation of each of its arrays.
TEST_F(DumpCore, ListsADirectoryOfThousandsOfEntries) {
    std::string expected;
    for (int i = 0; i < 3000; ++i) {
        std::string name = std::to_string(100000 + i) + ".pcm";  // e00000.pcm to e02999.pcm
        name[0] = 'e';
        writeFile(path(name), std::string(i % 7, 'x'));
        expected += (expected.empty() ? "" : ",") + name + "," + std::to_string(i % 7);
    }
    EXPECT_EQ(expected, list());
    EXPECT_EQ(Lines{}, takeLogLines());
}

// The order is the bytes' order, not the collation of whatever locale the caller set.
TEST_F(DumpCore, ListsInByteOrderUnderAUtf8Collation) {
    for (const char* name : {"B", "a", "_x", ".hidden"}) writeFile(path(name), "");
    const std::string byteOrder = ".hidden,0,B,0,_x,0,a,0";
    EXPECT_EQ(byteOrder, list());

    const std::string saved = setlocale(LC_ALL, nullptr);
    if (setlocale(LC_ALL, "en_US.UTF-8") == nullptr) {
        QUORVEL_SKIP_OFF_CI(
                "the locale en_US.UTF-8 is not available; scripts/install-deps.sh test "
                "generates it when run as root");
    }
    // glibc's collation puts "a" before "B", unlike the bytes; Bionic's is the bytes' order.
    const bool collates = strcoll("a", "B") < 0;
    const std::string underCollation = list();
    EXPECT_NE(nullptr, setlocale(LC_ALL, saved.c_str()));
    EXPECT_EQ(byteOrder, underCollation);
    if (!collates) GTEST_SKIP() << "en_US.UTF-8 collates in byte order here: nothing to tell apart";
}

// A time_t of 64 bits, on 32-bit ABIs too, wherever the C library has one.
TEST_F(DumpCore, ListsEntriesDatedAfter2038) {
    constexpr int64_t k2040 = 2208988800;  // 1 January 2040, in seconds since 1970
    if (sizeof(time_t) < sizeof(k2040)) GTEST_SKIP() << "time_t has 32 bits here";
    writeFile(path("late.pcm"), "late");
    const struct timespec times[2] = {{static_cast<time_t>(k2040), 0},
                                      {static_cast<time_t>(k2040), 0}};
    ASSERT_EQ(0, utimensat(AT_FDCWD, path("late.pcm").c_str(), times, 0));
    struct stat status;
    ASSERT_EQ(0, stat(path("late.pcm").c_str(), &status));
    if (status.st_mtime != k2040) GTEST_SKIP() << "the file system keeps no date after 2038";
    EXPECT_EQ("late.pcm,4", list());
    EXPECT_EQ(Lines{}, takeLogLines());
}

}  // namespace
}  // namespace android
