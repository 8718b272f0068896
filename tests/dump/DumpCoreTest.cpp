// The dump-file service's core on a private scratch directory: no sandbox, no root, any host
// or device.

// 64-bit file offsets and sizes on 32-bit ABIs too, for the files beyond 4 GiB.
#define _FILE_OFFSET_BITS 64

#include "dump/DumpService.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <limits.h>
#include <locale.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>
#include <memory>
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

// How the core is handed its directory: as an open descriptor, or as the path that the
// exports hand it, in a Directory of its own for each call as they do.
enum class Handed { kDescriptor, kPath };

// A scratch root holding the directory that the core is handed, "dump/", so that a test can
// put files beside it, outside the directory.
class DumpCore : public testing::TestWithParam<Handed> {
  protected:
    void SetUp() override {
        std::string pattern = scratchBase() + "/quorvel-dump-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern.data())) << pattern << ": " << strerror(errno);
        mRoot = pattern + "/";
        mDirPath = mRoot + "dump/";
        ASSERT_EQ(0, mkdir(mDirPath.c_str(), 0755));
        mFd = open(mDirPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_LE(0, mFd);
        mDir = std::make_unique<dump::Directory>(mFd, mDirPath.c_str());
        takeLogLines();
    }
    void TearDown() override {
        mDir.reset();
        if (mFd >= 0) close(mFd);
        removeTree(mRoot);
    }

    template <typename Operation>
    auto withDirectory(Operation operation) {
        if (GetParam() == Handed::kDescriptor) return operation(*mDir);
        dump::Directory dir(mDirPath.c_str());
        return operation(dir);
    }
    std::string list() {
        return withDirectory([](dump::Directory& dir) { return asString(dump::listEntries(dir)); });
    }
    Read read(const char* name, unsigned long offset, unsigned long readSize) {
        return withDirectory([&](dump::Directory& dir) {
            return readWith([&dir](char* n, unsigned char** out, unsigned long o,
                                   unsigned long s) { return dump::readEntry(dir, n, out, o, s); },
                            name, offset, readSize);
        });
    }
    void deleteEntry(const char* name) {
        withDirectory([name](dump::Directory& dir) { dump::deleteEntry(dir, name); });
    }
    std::string path(const std::string& name) const { return mDirPath + name; }

    std::string mRoot;
    std::string mDirPath;
    int mFd = -1;
    std::unique_ptr<dump::Directory> mDir;
};

TEST_P(DumpCore, ListingIsEmptyWithoutEntriesOrDirectory) {
    EXPECT_EQ("", list());
    writeFile(mRoot + "file", "not a directory");
    for (const std::string& missing : {mRoot + "missing/", mRoot + "file/"}) {
        dump::Directory dir(missing.c_str());
        EXPECT_EQ("", asString(dump::listEntries(dir))) << missing;
    }
    EXPECT_EQ(Lines{}, takeLogLines());
}

TEST_P(DumpCore, ListsEveryEntryInByteOrderWithItsSize) {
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

TEST_P(DumpCore, ListingSkipsAFailedFirstEntryWithoutALeadingComma) {
    ASSERT_EQ(0, symlink("gone", path("A").c_str()));
    writeFile(path("b"), "12");
    ASSERT_EQ(0, mkdir(path("d").c_str(), 0755));
    EXPECT_EQ("b,2,d," + sizeOf(path("d")), list());
    EXPECT_EQ(1u, takeLogLines().size());
}

// The order is the bytes' order, not the collation of whatever locale the caller set.
TEST_P(DumpCore, ListsInByteOrderUnderAUtf8Collation) {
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

TEST_P(DumpCore, ListsAndReadsSparseFilesBeyond4GiB) {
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
}

TEST_P(DumpCore, ReadsTheRequestedRange) {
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

TEST_P(DumpCore, ReadOfNothingLeavesOutDataAloneAndTouchesNothing) {
    unsigned char sentinel = 0;
    unsigned char* out = &sentinel;
    dump::Directory missing((mRoot + "missing/").c_str());
    EXPECT_EQ(0u, dump::readEntry(missing, "missing", &out, 0, 0));
    EXPECT_EQ(&sentinel, out);
    EXPECT_EQ(Lines{"W/Quorvel: readAudioHalDumpFileContent(), readSize = 0\n"}, takeLogLines());
}

TEST_P(DumpCore, ReadOfMissingFileLogsItsFullPath) {
    const std::string line =
            "W/Quorvel: readAudioHalDumpFileContent(), fopen fail (file = " + path("missing") +
            ", fp = " + nullPointerText() + ")\n";
    const Read r = read("missing", 0, 512);
    EXPECT_EQ(0u, r.result);
    EXPECT_TRUE(r.null);
    EXPECT_EQ(Lines{line}, takeLogLines());
}

TEST_P(DumpCore, WithoutItsDirectoryEveryOperationFailsAsOnAMissingEntry) {
    writeFile(mRoot + "file", "not a directory");
    const std::pair<std::string, int> cases[] = {{mRoot + "missing/", ENOENT},
                                                 {mRoot + "file/", ENOTDIR}};
    for (const auto& [dirPath, error] : cases) {
        dump::Directory dir(dirPath.c_str());
        const Read r =
                readWith([&dir](char* n, unsigned char** out, unsigned long o,
                                unsigned long s) { return dump::readEntry(dir, n, out, o, s); },
                         "a", 0, 512);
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
TEST_P(DumpCore, NamesTooLongForAPathFailAsTheFileSystemFailsThem) {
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

TEST_P(DumpCore, SpecialEntriesYieldWhatTheyHoldAndNeverBlock) {
    ASSERT_EQ(0, mkdir(path("sub").c_str(), 0755));
    ASSERT_EQ(0, mkfifo(path("fifo").c_str(), 0644));  // no writer, ever
    writeFile(path("empty"), "");
    ASSERT_EQ(0, symlink("/dev/zero", path("zero").c_str()));
    const Lines nothingRead = {kFreadNothing, kEncodeNothing};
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
            {"sub", 4096, "", nothingRead},
            {"empty", 4096, "", nothingRead},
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

TEST_P(DumpCore, RefusesNamesThatAreNotASingleComponent) {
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

TEST_P(DumpCore, DeletesFilesAndEmptyDirectoriesOnly) {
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

// The tool's whole cycle on a large file: list, fetch in chunks, reassemble, delete.
// Some chunks are larger than the block that a read goes through, some end inside one.
TEST_P(DumpCore, FetchesAFileInChunksByteForByte) {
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
TEST_P(DumpCore, ServesConcurrentCallers) {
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

INSTANTIATE_TEST_SUITE_P(HandedEither, DumpCore,
                         testing::Values(Handed::kDescriptor, Handed::kPath),
                         [](const testing::TestParamInfo<Handed>& info) {
                             return info.param == Handed::kDescriptor ? "ByDescriptor" : "ByPath";
                         });

}  // namespace
}  // namespace android
