// SPDX-License-Identifier: Apache-2.0
// The chunked read: the range asked for, as far as the entry holds it, in dash-padded
// Base64; special entries; offsets and sizes beyond 32 bits.

// 64-bit file offsets on 32-bit ABIs too, for the files beyond 4 GiB.
#define _FILE_OFFSET_BITS 64  // NOLINT(bugprone-reserved-identifier)

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdint.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <string>

#include "ScratchDirectory.h"
#include "dump/ReadBlock.h"
#include "support/Deadline.h"
#include "support/DumpLogLines.h"
#include "support/SkipOffCi.h"

namespace android {
namespace {

constexpr bool kLongOffsets = std::numeric_limits<android::quorvel::Size>::digits >= 64;

TEST_F(DumpCore, ReadsTheRequestedRange) {
    writeFile(path("ten"), "0123456789");
    // Offsets from half the range of a quorvel::Size on are negative as a file offset only
    // where a quorvel::Size has 64 bits; with 32 bits they lie past the end of the file.
    constexpr android::quorvel::Size kHalf = ULONG_MAX / 2 + 1;
    const Lines pastTheEnd = {dump_lines::freadNothing(), dump_lines::encodeNothing()};
    const Lines beyondFileOffsets = kLongOffsets ? Lines{dump_lines::fseekError()} : pastTheEnd;
    struct Case {
        android::quorvel::Size offset;
        android::quorvel::Size readSize;
        const char* text;  // null: no text handed out
        Lines lines;
    };
    const Case cases[] = {
            {0, 10, "MDEyMzQ1Njc4OQ--", {}},
            {0, 100, "MDEyMzQ1Njc4OQ--", {}},
            // Far more than the file holds: only what is there is allocated and read.
            {0, kHalf, "MDEyMzQ1Njc4OQ--", {}},
            {0, ULONG_MAX, "MDEyMzQ1Njc4OQ--", {}},
            {0, 3, "MDEy", {}},
            {8, 100, "ODk-", {}},
            {9, 1, "OQ--", {}},
            {10, 5, nullptr, pastTheEnd},
            {11, 5, nullptr, pastTheEnd},
            // Far past the end, yet an offset that file systems hold (1 TiB with 64 bits).
            {kHalf >> 23, 5, nullptr, pastTheEnd},
            // The largest file offset, 2^63 - 1 with 64 bits: past the end, not beyond.
            {kHalf - 1, 5, nullptr, pastTheEnd},
            {kHalf, 5, nullptr, beyondFileOffsets},
            {ULONG_MAX, 5, nullptr, beyondFileOffsets},
    };
    for (const Case& c : cases) {
        const std::string label = std::to_string(c.offset) + "+" + std::to_string(c.readSize);
        const Read r = read("ten", c.offset, c.readSize);
        EXPECT_EQ(c.text == nullptr, r.null) << label;
        EXPECT_EQ(c.text ? strlen(c.text) : 0, r.result) << label;
        EXPECT_EQ(c.text ? c.text : "", r.text) << label;
        EXPECT_EQ(c.lines, takeLogLines()) << label;
    }
}

TEST_F(DumpCore, ReadOfNothingLeavesOutDataAloneAndTouchesNothing) {
    unsigned char sentinel = 0;
    unsigned char* out = &sentinel;
    const std::string missing = mRoot + "missing/";
    EXPECT_EQ(0u, dump::readEntry(dump::Directory(missing.c_str()), "missing", &out, 0, 0));
    EXPECT_EQ(&sentinel, out);
    EXPECT_EQ(Lines{dump_lines::readSizeZero()}, takeLogLines());
}

TEST_F(DumpCore, ReadOfMissingFileLogsItsFullPath) {
    const Read r = read("missing", 0, 512);
    EXPECT_EQ(0u, r.result);
    EXPECT_TRUE(r.null);
    EXPECT_EQ(Lines{dump_lines::fopenFail(path("missing"))}, takeLogLines());
}

TEST_F(DumpCore, SpecialEntriesYieldWhatTheyHoldAndNeverBlock) {
    ASSERT_EQ(0, mkdir(path("sub").c_str(), 0755));
    ASSERT_EQ(0, mkfifo(path("fifo").c_str(), 0644));  // no writer, ever
    writeFile(path("empty"), "");
    ASSERT_EQ(0, symlink("/dev/zero", path("zero").c_str()));
    ASSERT_EQ(0, symlink("/dev/null", path("null").c_str()));  // always at its end
    const Lines nothingRead = {dump_lines::freadNothing(), dump_lines::encodeNothing()};
    // A character device's size is not known in advance: its text grows as bytes arrive,
    // here over several blocks of the read.
    const android::quorvel::Size zeros = 4 * dump::kReadBlockSize + 1;
    const std::string zeroText = encoded(std::string(zeros, '\0'));
    struct Case {
        const char* name;
        android::quorvel::Size offset;
        android::quorvel::Size readSize;
        std::string text;
        Lines lines;
    };
    const Case cases[] = {
            {"sub",
             0,
             4096,
             "",
             {dump_lines::freadFail(path("sub"), EISDIR, 0), dump_lines::freadNothing(),
              dump_lines::encodeNothing()}},
            {"empty", 0, 4096, "", nothingRead},
            {"null", 0, 4096, "", nothingRead},
            // A pipe cannot seek, even to where it is.
            {"fifo", 0, 4096, "", {dump_lines::fseekError()}},
            {"zero", 0, zeros, zeroText, {}},
            // /dev/zero's seek lands at 0 whatever was asked: bytes from there would be handed
            // out as the bytes at the offset.
            {"zero", 5, 4096, "", {dump_lines::fseekError()}},
    };
    for (const Case& c : cases) {
        const std::string label = c.name + std::string("@") + std::to_string(c.offset);
        const Deadline deadline("the read of " + label);
        const Read r = read(c.name, c.offset, c.readSize);
        EXPECT_EQ(c.text.size(), r.result) << label;
        EXPECT_EQ(c.text.empty(), r.null) << label;
        EXPECT_TRUE(c.text == r.text) << label;
        EXPECT_EQ(c.lines, takeLogLines()) << label;
    }
}

TEST_F(DumpCore, ListsAndReadsSparseFilesBeyond4GiB) {
    // Sizes and offsets past what 32 bits hold, on every ABI.
    const uint64_t kFourGiB = static_cast<uint64_t>(UINT32_MAX) + 1;
    const uint64_t kSize = kFourGiB + kFourGiB / 4 + 3;
    const uint64_t kMarkAt = kFourGiB / 4 * 3;  // 3 GiB: a quorvel::Size holds it everywhere
    const int fd = open(path("big").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_LE(0, fd);
    ASSERT_EQ(0, ftruncate(fd, static_cast<off_t>(kSize)));
    ASSERT_EQ(3, pwrite(fd, "xyz", 3, static_cast<off_t>(kMarkAt)));
    ASSERT_EQ(0, close(fd));

    EXPECT_EQ("big," + std::to_string(kSize), list());
    const Read mark = read("big", static_cast<android::quorvel::Size>(kMarkAt), 3);
    EXPECT_EQ(4u, mark.result);
    EXPECT_EQ("eHl6", mark.text);
    // The last bytes, or with a 32-bit quorvel::Size those at its largest value: holes, zeros.
    const android::quorvel::Size last = static_cast<android::quorvel::Size>(
            std::min<uint64_t>(kSize - 3, std::numeric_limits<android::quorvel::Size>::max()));
    const Read tail = read("big", last, 3);
    EXPECT_EQ(4u, tail.result);
    EXPECT_EQ("AAAA", tail.text);
    EXPECT_EQ(Lines{}, takeLogLines());

    // With a 32-bit quorvel::Size, the text of all that the file holds would not fit in one.
    if (!kLongOffsets) {
        const Read all = read("big", 0, ULONG_MAX);
        EXPECT_EQ(0u, all.result);
        EXPECT_TRUE(all.null);
        EXPECT_EQ(Lines{dump_lines::outOfMemory(path("big"), ULONG_MAX)}, takeLogLines());
    }
}

// A session leader without a controlling terminal, as a daemon that init starts, reads an
// entry that is a terminal: it must not become the caller's controlling terminal, or the
// caller would be killed when the terminal hangs up.
TEST_F(DumpCore, NeverGivesTheCallerAControllingTerminal) {
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) {
        QUORVEL_SKIP_OFF_CI(std::string("no pseudo-terminal here: ") + strerror(errno));
    }
    ASSERT_EQ(0, symlink(ptsname(terminal), path("tty").c_str()));
    ASSERT_EQ(0, fflush(nullptr));
    const pid_t child = fork();
    if (child == 0) {
        // A read that blocks on the terminal ends the child, as one that hung.
        alarm(kHangSeconds);
        if (setsid() < 0) _exit(2);
        read("tty", 0, 64);
        // Opens the controlling terminal, if there is one.
        _exit(open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC) < 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    close(terminal);
    ASSERT_TRUE(WIFEXITED(status))
            << (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM ? "the read hung on the terminal"
                                                                   : "the child crashed");
    EXPECT_NE(2, WEXITSTATUS(status)) << "setsid() failed";
    EXPECT_EQ(0, WEXITSTATUS(status)) << "the entry became the controlling terminal";
}

// The tool's whole cycle on a large file: list, fetch in chunks, reassemble, delete.
// Some chunks are larger than the block that a read goes through, some end inside one.
TEST_F(DumpCore, FetchesAFileInChunksByteForByte) {
    // Bytes without a period that a block's length would share; made without wrapping
    // arithmetic, so that this runs under the integer sanitizers too.
    std::string content(4 * dump::kReadBlockSize + 7, '\0');
    for (size_t i = 0; i < content.size(); ++i) {
        content[i] = static_cast<char>((i * 131 + i / 251) % 256);
    }
    writeFile(path("capture.pcm"), content);
    EXPECT_EQ("capture.pcm," + std::to_string(content.size()), list());

    std::string fetched;
    const android::quorvel::Size chunks[] = {
            512, 65536, 1 << 20, 3000, dump::kReadBlockSize + 1, dump::kReadBlockSize};
    for (android::quorvel::Size i = 0;; ++i) {
        const android::quorvel::Size chunk = chunks[i % (sizeof(chunks) / sizeof(chunks[0]))];
        const Read r = read("capture.pcm", fetched.size(), chunk);
        if (r.result == 0) break;
        ASSERT_EQ(r.result, r.text.size());
        ASSERT_EQ(encoded(content.substr(fetched.size(), chunk)), r.text) << fetched.size();
        fetched.append(content, fetched.size(), chunk);
    }
    EXPECT_EQ(content.size(), fetched.size());
    EXPECT_EQ((Lines{dump_lines::freadNothing(), dump_lines::encodeNothing()}), takeLogLines());

    deleteEntry("capture.pcm");
    EXPECT_EQ("", list());
}

}  // namespace
}  // namespace android
