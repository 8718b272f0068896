// The dump-file service's core on a private scratch directory: no sandbox, no root, any host
// or device.

// 64-bit file offsets, sizes and times on 32-bit ABIs too, for the files beyond 4 GiB and
// dated after 2038.
#define _FILE_OFFSET_BITS 64
#define _TIME_BITS 64

#include "dump/DumpService.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <limits.h>
#include <locale.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "support/DumpTestFiles.h"
#include "support/LogCapture.h"

namespace android {
namespace {

std::string scratchBase() {
    const char* tmp = getenv("TMPDIR");
    if (tmp != nullptr && tmp[0] != '\0') return tmp;
#ifdef __ANDROID__
    return "/data/local/tmp";
#else
    return "/tmp";
#endif
}

void removeTree(const std::string& root) {
    nftw(
            root.c_str(),
            [](const char* path, const struct stat*, int, struct FTW*) { return remove(path); }, 16,
            FTW_DEPTH | FTW_PHYS);
}

const std::string kFreadNothing =
        "D/Quorvel: readAudioHalDumpFileContent(), fread Error!!! input size(0)";
const std::string kEncodeNothing =
        "W/Quorvel: readAudioHalDumpFileContent(), Encode Error!!! input size(0), encSize(0)";
const std::string kSeekFailed = "W/Quorvel: readAudioHalDumpFileContent(), fseek Error!!!";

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
    Read read(const char* name, unsigned long offset, unsigned long readSize) const {
        return readIn(dir(), name, offset, readSize);
    }
    static Read readIn(const dump::Directory& dir, const char* name, unsigned long offset,
                       unsigned long readSize) {
        return readWith([&dir](char* n, unsigned char** out, unsigned long o,
                               unsigned long s) { return dump::readEntry(dir, n, out, o, s); },
                        name, offset, readSize);
    }
    void deleteEntry(const char* name) const { dump::deleteEntry(dir(), name); }
    std::string path(const std::string& name) const { return mDirPath + name; }
    dump::Directory dir() const { return dump::Directory(mDirPath.c_str()); }

    std::string mRoot;
    std::string mDirPath;
};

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
    EXPECT_EQ(Lines{"E/Quorvel: getAudioHalDumpFileList(), stat() error!, retStat = -1, filePath "
                    "= " +
                    path("0dangling") + ", fileName = 0dangling"},
              takeLogLines());
}

TEST_F(DumpCore, ListingSkipsAFailedFirstEntryWithoutALeadingComma) {
    ASSERT_EQ(0, symlink("gone", path("A").c_str()));
    writeFile(path("b"), "12");
    ASSERT_EQ(0, mkdir(path("d").c_str(), 0755));
    EXPECT_EQ("b,2,d," + sizeOf(path("d")), list());
    EXPECT_EQ(1u, takeLogLines().size());
}

// The order is the bytes' order, not the collation of whatever locale the caller set.
TEST_F(DumpCore, ListsInByteOrderUnderAUtf8Collation) {
    for (const char* name : {"B", "a", "_x", ".hidden"}) writeFile(path(name), "");
    const std::string byteOrder = ".hidden,0,B,0,_x,0,a,0";
    EXPECT_EQ(byteOrder, list());

    const std::string saved = setlocale(LC_ALL, nullptr);
    if (setlocale(LC_ALL, "en_US.UTF-8") == nullptr) {
        GTEST_SKIP() << "the locale en_US.UTF-8 is not available; scripts/install-deps.sh test "
                        "generates it when run as root";
    }
    // glibc's collation puts "a" before "B", unlike the bytes; Bionic's is the bytes' order.
    const bool collates = strcoll("a", "B") < 0;
    const std::string underCollation = list();
    setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(byteOrder, underCollation);
    if (!collates) GTEST_SKIP() << "en_US.UTF-8 collates in byte order here: nothing to tell apart";
}

TEST_F(DumpCore, ListsAndReadsSparseFilesBeyond4GiB) {
    // Sizes and offsets past what 32 bits hold, on every ABI.
    const uint64_t kFourGiB = static_cast<uint64_t>(UINT32_MAX) + 1;
    const uint64_t kSize = kFourGiB + kFourGiB / 4 + 3;
    const uint64_t kMarkAt = kFourGiB / 4 * 3;  // 3 GiB: an unsigned long holds it everywhere
    const int fd = open(path("big").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_LE(0, fd);
    ASSERT_EQ(0, ftruncate(fd, static_cast<off_t>(kSize)));
    ASSERT_EQ(3, pwrite(fd, "xyz", 3, static_cast<off_t>(kMarkAt)));
    ASSERT_EQ(0, close(fd));

    EXPECT_EQ("big," + std::to_string(kSize), list());
    const Read mark = read("big", static_cast<unsigned long>(kMarkAt), 3);
    EXPECT_EQ(4u, mark.result);
    EXPECT_EQ("eHl6", mark.text);
    // The last bytes, or with a 32-bit unsigned long those at its largest value: holes, zeros.
    const unsigned long last = static_cast<unsigned long>(
            std::min<uint64_t>(kSize - 3, std::numeric_limits<unsigned long>::max()));
    const Read tail = read("big", last, 3);
    EXPECT_EQ(4u, tail.result);
    EXPECT_EQ("AAAA", tail.text);
    EXPECT_EQ(Lines{}, takeLogLines());

    // With a 32-bit unsigned long, the text of all that the file holds would not fit in one.
    if (std::numeric_limits<unsigned long>::digits < 64) {
        const Read all = read("big", 0, ULONG_MAX);
        EXPECT_EQ(0u, all.result);
        EXPECT_TRUE(all.null);
        EXPECT_EQ(Lines{"W/Quorvel: readAudioHalDumpFileContent(), out of memory (file = " +
                        path("big") + ", size = " + std::to_string(ULONG_MAX) + ")\n"},
                  takeLogLines());
    }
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

TEST_F(DumpCore, ReadsTheRequestedRange) {
    writeFile(path("ten"), "0123456789");
    // Offsets from half the range of an unsigned long on are negative as a file offset only
    // where an unsigned long has 64 bits; with 32 bits they lie past the end of the file.
    constexpr unsigned long kHalf = ULONG_MAX / 2 + 1;
    const Lines pastTheEnd = {kFreadNothing, kEncodeNothing};
    const Lines beyondFileOffsets =
            std::numeric_limits<unsigned long>::digits >= 64 ? Lines{kSeekFailed} : pastTheEnd;
    struct Case {
        unsigned long offset;
        unsigned long readSize;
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
    EXPECT_EQ(Lines{"W/Quorvel: readAudioHalDumpFileContent(), readSize = 0\n"}, takeLogLines());
}

TEST_F(DumpCore, ReadOfMissingFileLogsItsFullPath) {
    const std::string line =
            "W/Quorvel: readAudioHalDumpFileContent(), fopen fail (file = " + path("missing") +
            ", fp = " + nullPointerText() + ")\n";
    const Read r = read("missing", 0, 512);
    EXPECT_EQ(0u, r.result);
    EXPECT_TRUE(r.null);
    EXPECT_EQ(Lines{line}, takeLogLines());
}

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
        EXPECT_EQ((Lines{"W/Quorvel: readAudioHalDumpFileContent(), fopen fail (file = " + dirPath +
                                 "a, fp = " + nullPointerText() + ")\n",
                         "W/Quorvel: delAudioHalDumpFile(), Remove file " + dirPath +
                                 "/a fail (errno = " + std::to_string(error) + ")\n"}),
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
    EXPECT_EQ((Lines{"W/Quorvel: readAudioHalDumpFileContent(), fopen fail (file = " + path(name) +
                             ", fp = " + nullPointerText() + ")\n",
                     "W/Quorvel: delAudioHalDumpFile(), Remove file " + mDirPath + "/" + name +
                             " fail (errno = " + std::to_string(ENAMETOOLONG) + ")\n"}),
              takeLogLines());
}

TEST_F(DumpCore, SpecialEntriesYieldWhatTheyHoldAndNeverBlock) {
    ASSERT_EQ(0, mkdir(path("sub").c_str(), 0755));
    ASSERT_EQ(0, mkfifo(path("fifo").c_str(), 0644));  // no writer, ever
    writeFile(path("empty"), "");
    ASSERT_EQ(0, symlink("/dev/zero", path("zero").c_str()));
    ASSERT_EQ(0, symlink("/dev/null", path("null").c_str()));  // always at its end
    const Lines nothingRead = {kFreadNothing, kEncodeNothing};
    const std::string readFailed =
            "W/Quorvel: readAudioHalDumpFileContent(), fread fail (file = " + path("sub") +
            ", errno = " + std::to_string(EISDIR) + "), input size(0)\n";
    // A character device's size is not known in advance: its text grows as bytes arrive,
    // here over several blocks of the read.
    const unsigned long zeros = (3 << 20) + 1;
    const std::string zeroText = encoded(std::string(zeros, '\0'));
    struct Case {
        const char* name;
        unsigned long readSize;
        std::string text;
        Lines lines;
    };
    const Case cases[] = {
            {"sub", 4096, "", {readFailed, kFreadNothing, kEncodeNothing}},
            {"empty", 4096, "", nothingRead},
            {"null", 4096, "", nothingRead},
            // A pipe cannot seek, even to where it is.
            {"fifo", 4096, "", {kSeekFailed}},
            {"zero", zeros, zeroText, {}},
    };
    for (const Case& c : cases) {
        const Read r = read(c.name, 0, c.readSize);
        EXPECT_EQ(c.text.size(), r.result) << c.name;
        EXPECT_EQ(c.text.empty(), r.null) << c.name;
        EXPECT_TRUE(c.text == r.text) << c.name;
        EXPECT_EQ(c.lines, takeLogLines()) << c.name;
    }
}

TEST_F(DumpCore, RefusesNamesThatAreNotASingleComponent) {
    writeFile(mRoot + "x", "outside");
    ASSERT_EQ(0, mkdir(path("a").c_str(), 0755));
    writeFile(path("a/b"), "inside a subdirectory");
    const std::string outside = mRoot + "x";
    const std::string refusedRead =
            "W/Quorvel: readAudioHalDumpFileContent(), refused file name, not a single path "
            "component\n";
    const std::string refusedDelete =
            "W/Quorvel: delAudioHalDumpFile(), refused file name, not a single path component\n";
    for (const char* name : {static_cast<const char*>(nullptr), "", ".", "..", "../x", "a/b", "/",
                             "a/", outside.c_str()}) {
        const std::string label = name ? name : "(null)";
        const Read r = read(name, 0, 64);
        EXPECT_EQ(0u, r.result) << label;
        EXPECT_TRUE(r.null) << label;
        EXPECT_EQ(Lines{refusedRead}, takeLogLines()) << label;
        deleteEntry(name);
        EXPECT_EQ(Lines{refusedDelete}, takeLogLines()) << label;
    }
    EXPECT_TRUE(exists(outside));
    EXPECT_TRUE(exists(path("a/b")));
}

TEST_F(DumpCore, DeletesFilesAndEmptyDirectoriesOnly) {
    writeFile(path("a.pcm"), "x");
    ASSERT_EQ(0, mkdir(path("empty").c_str(), 0755));
    ASSERT_EQ(0, mkdir(path("full").c_str(), 0755));
    writeFile(path("full/f"), "x");
    ASSERT_EQ(0, symlink("a.pcm", path("link").c_str()));
    // Two slashes: the directory's own, and one more before the name.
    const std::string prefix = "delAudioHalDumpFile(), Remove file " + mDirPath + "/";
    struct Case {
        const char* name;
        bool gone;
        std::string line;
    };
    const Case cases[] = {
            {"link", true, "D/Quorvel: " + prefix + "link\n"},
            {"a.pcm", true, "D/Quorvel: " + prefix + "a.pcm\n"},
            {"empty", true, "D/Quorvel: " + prefix + "empty\n"},
            {"full", false,
             "W/Quorvel: " + prefix + "full fail (errno = " + std::to_string(ENOTEMPTY) + ")\n"},
            {"missing", true,
             "W/Quorvel: " + prefix + "missing fail (errno = " + std::to_string(ENOENT) + ")\n"},
    };
    for (const Case& c : cases) {
        deleteEntry(c.name);
        EXPECT_EQ(!c.gone, exists(path(c.name))) << c.name;
        EXPECT_EQ(Lines{c.line}, takeLogLines()) << c.name;
    }
}

// A session leader without a controlling terminal, as a daemon that init starts, reads an
// entry that is a terminal: it must not become the caller's controlling terminal, or the
// caller would be killed when the terminal hangs up.
TEST_F(DumpCore, NeverGivesTheCallerAControllingTerminal) {
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) {
        GTEST_SKIP() << "no pseudo-terminal here: " << strerror(errno);
    }
    ASSERT_EQ(0, symlink(ptsname(terminal), path("tty").c_str()));
    fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (setsid() < 0) _exit(2);
        read("tty", 0, 64);
        // Opens the controlling terminal, if there is one.
        _exit(open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC) < 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    close(terminal);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(2, WEXITSTATUS(status)) << "setsid() failed";
    EXPECT_EQ(0, WEXITSTATUS(status)) << "the entry became the controlling terminal";
}

// Each operation needs one descriptor at most: a caller with a single one free is served.
// Meanwhile the test calls no member function of its own: the undefined-behaviour
// sanitizer's check of such a call may need descriptors too.
TEST_F(DumpCore, ServesACallerWithASingleDescriptorFree) {
    writeFile(path("a.pcm"), "abc");
    const dump::Directory directory = dir();
    struct rlimit saved;
    ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &saved));
    // Every descriptor below a lowered limit taken, then one given back.
    int highest = 0;
    DIR* fds = opendir("/proc/self/fd");
    ASSERT_NE(nullptr, fds);
    for (const dirent* entry; (entry = readdir(fds)) != nullptr;) {
        highest = std::max(highest, atoi(entry->d_name));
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
    EXPECT_EQ(Lines{"D/Quorvel: delAudioHalDumpFile(), Remove file " + mDirPath + "/a.pcm\n"},
              takeLogLines());
}

// The tool's whole cycle on a large file: list, fetch in chunks, reassemble, delete.
// Some chunks are larger than the block that a read goes through, some end inside one.
TEST_F(DumpCore, FetchesAFileInChunksByteForByte) {
    // Bytes without a period that a block's length would share; made without wrapping
    // arithmetic, so that this runs under the integer sanitizers too.
    std::string content((3 << 20) + 7, '\0');
    for (size_t i = 0; i < content.size(); ++i) {
        content[i] = static_cast<char>((i * 131 + i / 251) % 256);
    }
    writeFile(path("capture.pcm"), content);
    EXPECT_EQ("capture.pcm," + std::to_string(content.size()), list());

    std::string fetched;
    const unsigned long chunks[] = {512, 65536, 1 << 20, 3000, (768 << 10) + 1, 768 << 10};
    for (unsigned long i = 0;; ++i) {
        const unsigned long chunk = chunks[i % (sizeof(chunks) / sizeof(chunks[0]))];
        const Read r = read("capture.pcm", fetched.size(), chunk);
        if (r.result == 0) break;
        ASSERT_EQ(r.result, r.text.size());
        ASSERT_EQ(encoded(content.substr(fetched.size(), chunk)), r.text) << fetched.size();
        fetched.append(content, fetched.size(), chunk);
    }
    EXPECT_EQ(content.size(), fetched.size());
    EXPECT_EQ(2u, takeLogLines().size());  // the read past the end

    deleteEntry("capture.pcm");
    EXPECT_EQ("", list());
}

// Concurrent callers share only the directory, which changes under them.
TEST_F(DumpCore, ServesConcurrentCallers) {
    const std::string content(100000, 'q');
    for (int i = 0; i < 8; ++i) writeFile(path("shared" + std::to_string(i)), content);
    std::vector<std::thread> threads;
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
