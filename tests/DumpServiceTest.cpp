// The dump-file service on its real, fixed directory. Runs inside tests/dump-sandbox.sh,
// where /data is a private tmpfs, so nothing here touches the host's file system.

// 64-bit file sizes on 32-bit ABIs too, for the files beyond 4 GiB made here.
#define _FILE_OFFSET_BITS 64

#include <quorvel_vendor.h>

#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <stdint.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "LogCapture.h"

namespace android {
namespace {

using Lines = std::vector<std::string>;

// The closing slash lets a test append a bare entry name.
const std::string kDumpDir = "/data/vendor/audiohal/audio_dump/";

// Built from pointer and length, so that a zero byte inside the list would show up in a comparison
// instead of ending it early.
std::string asString(const String8& s) {
    return std::string(s.c_str(), s.length());
}

// A failed ASSERT returns from this helper only; the calling test runs on with the failure
// recorded.
void writeFile(const std::string& path, const std::string& content) {
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, file) << path;
    ASSERT_EQ(content.size(), fwrite(content.data(), 1, content.size(), file));
    ASSERT_EQ(0, fclose(file));
}

// With lstat(), a symbolic link counts as present even when its target is gone.
bool exists(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

// What a directory reports as its size depends on the file system, so the expected text asks for
// it instead of fixing a number.
std::string directorySize(const std::string& path) {
    struct stat status;
    EXPECT_EQ(0, stat(path.c_str(), &status));
    return std::to_string(status.st_size);
}

// What a read hands out, with the buffer released.
struct Read {
    unsigned long result;
    // Kept apart from the text, which is empty for a null buffer and for an empty one alike.
    bool null;
    std::string text;
};

// The read size must not be 0: such a read leaves the out pointer as it was, and the code below
// would then take a stack address for a text and release it.
Read read(const char* name, unsigned long offset, unsigned long readSize) {
    unsigned char* out = reinterpret_cast<unsigned char*>(&out);  // anything but null
    const unsigned long result =
            readAudioHalDumpFileContent(const_cast<char*>(name), &out, offset, readSize);
    Read r{result, out == nullptr, ""};
    if (out != nullptr) {
        // Copied up to the terminating zero, so comparing the text's length with the result also
        // checks where that zero was put.
        r.text = reinterpret_cast<char*>(out);  // zero-terminated
        base64_cleanup(reinterpret_cast<char*>(out));
    }
    return r;
}

class DumpService : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(getenv("QUORVEL_DUMP_DIR_IS_SCRATCH")) << "run through tests/dump-sandbox.sh";
        emptyDumpDir();
        // Drops what was logged before the test, whose comparisons are of exact lines.
        takeLogLines();
    }
    void TearDown() override { emptyDumpDir(); }

    // FTW_DEPTH visits a directory's contents before the directory, so remove() finds it already
    // emptied; FTW_PHYS reports symbolic links themselves instead of following them out of the
    // tree. A nonzero return from the callback ends the walk, so one failed removal leaves the
    // rest in place.
    static void emptyDumpDir() {
        nftw(
                "/data/vendor/audiohal",
                [](const char* path, const struct stat*, int, struct FTW*) {
                    // The parent stays, because the mkdir() below creates just the last component
                    // of its path.
                    return strcmp(path, "/data/vendor/audiohal") == 0 ? 0 : remove(path);
                },
                16, FTW_DEPTH | FTW_PHYS);
        mkdir(kDumpDir.c_str(), 0755);
    }
};

// Three states give the same silent, empty result: an empty directory, an absent one, and a
// dangling link in its place.
TEST_F(DumpService, ListingIsEmptyWithoutEntriesOrDirectory) {
    EXPECT_EQ("", asString(getAudioHalDumpFileList()));
    ASSERT_EQ(0, rmdir(kDumpDir.c_str()));
    EXPECT_EQ("", asString(getAudioHalDumpFileList()));
    // The slash is cut off because a new link cannot be created under a path that ends in one.
    ASSERT_EQ(0, symlink("/nonexistent", kDumpDir.substr(0, kDumpDir.size() - 1).c_str()));
    EXPECT_EQ("", asString(getAudioHalDumpFileList()));
    EXPECT_EQ(Lines{}, takeLogLines());
}

// In byte order "." comes before digits, capitals before small letters, and "a,b" before "a.pcm"
// since a comma sorts below a dot. Commas in names are not escaped, so "a,b" with its 5 bytes
// appears as "a,b,5". The link shows 512, its target's size, while the dangling one is logged and
// left out.
TEST_F(DumpService, ListsEveryEntryInByteOrderWithItsSize) {
    writeFile(kDumpDir + "b.pcm", std::string(10, 'b'));
    writeFile(kDumpDir + "a.pcm", std::string(512, 'a'));
    writeFile(kDumpDir + "B.pcm", "B");
    writeFile(kDumpDir + "a,b", "comma");
    writeFile(kDumpDir + ".hidden", "dot");
    writeFile(kDumpDir + "x", "");
    ASSERT_EQ(0, mkdir((kDumpDir + "sub").c_str(), 0755));
    ASSERT_EQ(0, symlink("a.pcm", (kDumpDir + "link").c_str()));
    ASSERT_EQ(0, symlink("gone", (kDumpDir + "0dangling").c_str()));

    EXPECT_EQ(".hidden,3,B.pcm,1,a,b,5,a.pcm,512,b.pcm,10,link,512,sub," +
                      directorySize(kDumpDir + "sub") + ",x,0",
              asString(getAudioHalDumpFileList()));
    EXPECT_EQ(Lines{"E/Quorvel: getAudioHalDumpFileList(), stat() error!, retStat = -1, filePath "
                    "= /data/vendor/audiohal/audio_dump/0dangling, fileName = 0dangling"},
              takeLogLines());
}

// "A" sorts first and fails, so the list is still empty when "b" is added. The separator depends
// on text already being there, not on the entry's index, hence "b,2" without a comma before it.
TEST_F(DumpService, ListingSkipsAFailedFirstEntryWithoutALeadingComma) {
    ASSERT_EQ(0, symlink("gone", (kDumpDir + "A").c_str()));
    writeFile(kDumpDir + "b", "12");
    ASSERT_EQ(0, mkdir((kDumpDir + "d").c_str(), 0755));
    EXPECT_EQ("b,2,d," + directorySize(kDumpDir + "d"), asString(getAudioHalDumpFileList()));
    EXPECT_EQ(1u, takeLogLines().size());
}

TEST_F(DumpService, ListsAndReadsSparseFilesBeyond4GiB) {
    // 5 GiB and 3 bytes, 5368709123 in all, which 32 bits cannot hold. truncate() extends the file
    // with a hole, so it takes up almost no storage.
    constexpr off_t kSize = (off_t{5} << 30) + 3;
    writeFile(kDumpDir + "big", "");
    ASSERT_EQ(0, truncate((kDumpDir + "big").c_str(), kSize));
    EXPECT_EQ("big," + std::to_string(kSize), asString(getAudioHalDumpFileList()));
    // The last three bytes that an unsigned long reaches: the file's last three, far past
    // 4 GiB, where it is 64 bits wide; just below 4 GiB where it is 32. Holes: zeros.
    const auto offset = static_cast<unsigned long>(std::min<uint64_t>(kSize - 3, ULONG_MAX - 2));
    // With 64 bits the offset is 5368709120, with 32 bits 4294967293; either way three zero bytes
    // remain in reach and encode to four characters.
    const Read tail = read("big", offset, 3);
    EXPECT_EQ(4u, tail.result);
    EXPECT_EQ("AAAA", tail.text);
}

// Ten bytes are three groups of three and one byte over, so the full text has 16 characters, the
// last two of them padding.
const char kTen[] = "0123456789";

TEST_F(DumpService, ReadsTheRequestedRange) {
    writeFile(kDumpDir + "ten", kTen);
    // A read that begins at or past the end of a regular file logs these two lines, in this order,
    // and no error number.
    const std::string fread0 =
            "D/Quorvel: readAudioHalDumpFileContent(), fread Error!!! input size(0)";
    const std::string encode0 =
            "W/Quorvel: readAudioHalDumpFileContent(), Encode Error!!! input size(0), encSize(0)";
    const Lines kTopHalf =
            ULONG_MAX > INT64_MAX
                    ? Lines{"W/Quorvel: readAudioHalDumpFileContent(), fseek Error!!!"}
                    : Lines{fread0, encode0};
    struct Case {
        unsigned long offset;
        unsigned long readSize;
        const char* text;  // null: no text handed out
        Lines lines;
    };
    // An offset of 8 leaves two bytes, "89", whatever larger size is asked for, and they encode to
    // "ODk-". An offset of 10 is the exact end: the range is empty and no buffer is handed out,
    // the same as further out.
    const Case cases[] = {
            {0, 10, "MDEyMzQ1Njc4OQ--", {}},
            {0, 100, "MDEyMzQ1Njc4OQ--", {}},
            // Far more than the file holds: only what is there is allocated and read.
            {0, ULONG_MAX / 4, "MDEyMzQ1Njc4OQ--", {}},
            {0, ULONG_MAX, "MDEyMzQ1Njc4OQ--", {}},
            {0, 3, "MDEy", {}},
            {8, 100, "ODk-", {}},
            {9, 1, "OQ--", {}},
            {10, 5, nullptr, {fread0, encode0}},
            {11, 5, nullptr, {fread0, encode0}},
            {ULONG_MAX / 4, 5, nullptr, {fread0, encode0}},
            // Negative as a 64-bit file offset where unsigned long is 64 bits: the seek fails
            // and so does the read. Where it is 32 bits, every offset lies past the end.
            {ULONG_MAX / 2 + 1, 5, nullptr, kTopHalf},
            {ULONG_MAX, 5, nullptr, kTopHalf},
    };
    for (const Case& c : cases) {
        const std::string label = std::to_string(c.offset) + "+" + std::to_string(c.readSize);
        const Read r = read("ten", c.offset, c.readSize);
        EXPECT_EQ(c.text == nullptr, r.null) << label;
        EXPECT_EQ(c.text ? strlen(c.text) : 0, r.result) << label;
        EXPECT_EQ(c.text ? c.text : "", r.text) << label;
        // Taking the lines in every round keeps one case's log out of the next one's comparison.
        EXPECT_EQ(c.lines, takeLogLines()) << label;
    }
}

// The zero size is checked before the out pointer is cleared and before the name is looked at, so
// the file's absence goes unlogged and the sentinel survives.
TEST_F(DumpService, ReadOfNothingLeavesOutDataAlone) {
    unsigned char sentinel = 0;
    unsigned char* out = &sentinel;
    EXPECT_EQ(0u, readAudioHalDumpFileContent(const_cast<char*>("missing"), &out, 0, 0));
    EXPECT_EQ(&sentinel, out);
    EXPECT_EQ(Lines{"W/Quorvel: readAudioHalDumpFileContent(), readSize = 0\n"}, takeLogLines());
}

TEST_F(DumpService, ReadOfMissingFileLogsItsFullPath) {
    const Read r = read("missing", 0, 512);
    EXPECT_EQ(0u, r.result);
    EXPECT_TRUE(r.null);
    // "(nil)" is how glibc's printf prints a null pointer; the expected line depends on that
    // spelling.
    EXPECT_EQ(Lines{"W/Quorvel: readAudioHalDumpFileContent(), fopen fail (file = "
                    "/data/vendor/audiohal/audio_dump/missing, fp = (nil))\n"},
              takeLogLines());
}

TEST_F(DumpService, SpecialEntriesYieldNoTextAndNeverBlock) {
    ASSERT_EQ(0, mkdir((kDumpDir + "sub").c_str(), 0755));
    // Opening a FIFO for reading normally waits for a writer. The non-blocking open returns at
    // once, and the seek that follows then fails.
    ASSERT_EQ(0, mkfifo((kDumpDir + "fifo").c_str(), 0644));  // no writer, ever
    writeFile(kDumpDir + "empty", "");
    const Lines nothingRead = {
            "D/Quorvel: readAudioHalDumpFileContent(), fread Error!!! input size(0)",
            "W/Quorvel: readAudioHalDumpFileContent(), Encode Error!!! input size(0), encSize(0)"};
    const std::pair<const char*, Lines> cases[] = {
            {"sub", nothingRead},
            {"empty", nothingRead},
            // A pipe cannot seek, even to where it is.
            {"fifo", {"W/Quorvel: readAudioHalDumpFileContent(), fseek Error!!!"}},
    };
    for (const auto& [name, lines] : cases) {
        const Read r = read(name, 0, 4096);
        EXPECT_EQ(0u, r.result) << name;
        EXPECT_TRUE(r.null) << name;
        EXPECT_EQ(lines, takeLogLines()) << name;
    }
}

TEST_F(DumpService, RefusesNamesThatAreNotASingleComponent) {
    // These two files exist, so a name that slipped through would read or delete something real;
    // the checks after the loop show that both are still there.
    writeFile("/data/vendor/audiohal/x", "outside");
    ASSERT_EQ(0, mkdir((kDumpDir + "a").c_str(), 0755));
    writeFile(kDumpDir + "a/b", "inside a subdirectory");
    const std::string refusedRead =
            "W/Quorvel: readAudioHalDumpFileContent(), refused file name, not a single path "
            "component\n";
    const std::string refusedDelete =
            "W/Quorvel: delAudioHalDumpFile(), refused file name, not a single path component\n";
    // The cast gives the list one element type, which a bare nullptr among string literals would
    // prevent.
    for (const char* name : {static_cast<const char*>(nullptr), "", ".", "..", "../x", "a/b", "/",
                             "a/", "/data/vendor/audiohal/x"}) {
        const std::string label = name ? name : "(null)";
        const Read r = read(name, 0, 64);
        EXPECT_EQ(0u, r.result) << label;
        EXPECT_TRUE(r.null) << label;
        EXPECT_EQ(Lines{refusedRead}, takeLogLines()) << label;
        // The result is 1 for a refusal too, so only the log line tells it from a deletion.
        EXPECT_EQ(1, delAudioHalDumpFile(name)) << label;
        EXPECT_EQ(Lines{refusedDelete}, takeLogLines()) << label;
    }
    EXPECT_TRUE(exists("/data/vendor/audiohal/x"));
    EXPECT_TRUE(exists(kDumpDir + "a/b"));
}

TEST_F(DumpService, DeletesFilesAndEmptyDirectoriesOnly) {
    writeFile(kDumpDir + "a.pcm", "x");
    ASSERT_EQ(0, mkdir((kDumpDir + "empty").c_str(), 0755));
    ASSERT_EQ(0, mkdir((kDumpDir + "full").c_str(), 0755));
    writeFile(kDumpDir + "full/f", "x");
    // The directory's path already ends in a slash and the deletion puts another before the name.
    // POSIX resolves repeated slashes as one, so only the logged text shows it.
    const std::string prefix =
            "delAudioHalDumpFile(), Remove file /data/vendor/audiohal/audio_dump//";
    struct Case {
        const char* name;
        bool gone;
        std::string line;
    };
    // The result is 1 in every case, so the outcome is read from the file system and the log.
    // "missing" counts as gone because it never existed, although its deletion fails.
    const Case cases[] = {
            {"a.pcm", true, "D/Quorvel: " + prefix + "a.pcm\n"},
            {"empty", true, "D/Quorvel: " + prefix + "empty\n"},
            {"full", false,
             "W/Quorvel: " + prefix + "full fail (errno = " + std::to_string(ENOTEMPTY) + ")\n"},
            {"missing", true,
             "W/Quorvel: " + prefix + "missing fail (errno = " + std::to_string(ENOENT) + ")\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(1, delAudioHalDumpFile(c.name)) << c.name;
        EXPECT_EQ(!c.gone, exists(kDumpDir + c.name)) << c.name;
        EXPECT_EQ(Lines{c.line}, takeLogLines()) << c.name;
    }
}

// The tool's whole cycle on a large random file: list, fetch in chunks, reassemble, delete.
TEST_F(DumpService, FetchesAFileInChunksByteForByte) {
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string content((3 << 20) + 7, '\0');
    for (char& c : content) c = static_cast<char>(random());
    writeFile(kDumpDir + "capture.pcm", content);
    EXPECT_EQ("capture.pcm," + std::to_string(content.size()), asString(getAudioHalDumpFileList()));

    std::string fetched;
    // Sizes of 512, 65536 and 1048576 are not multiples of 3, so their texts end in padding and
    // must be decoded one by one. The third also exceeds the 786432-byte read block and is encoded
    // in two pieces. The eleventh read gets the last 844439 bytes, and the twelfth finds the end.
    const unsigned long chunks[] = {512, 65536, 1 << 20, 3000};
    for (unsigned long i = 0;; ++i) {
        const Read r = read("capture.pcm", fetched.size(), chunks[i % 4]);
        // A failed read returns 0 as well; the comparison after the loop would then find the
        // content short.
        if (r.result == 0) break;
        ASSERT_EQ(r.result, r.text.size());
        std::string bytes(Base64_OutputSize(false, r.result), '\0');
        const unsigned long n = Base64_Decode(
                r.text.data(), reinterpret_cast<unsigned char*>(bytes.data()), r.result);
        // The buffer was sized from the text's length alone, which cannot tell padding: four
        // characters may stand for one, two or three bytes. Only the count that the decoder
        // returns is kept.
        fetched.append(bytes, 0, n);
    }
    // Compared inside EXPECT_TRUE so that a mismatch prints two sizes and not megabytes of random
    // bytes.
    EXPECT_TRUE(fetched == content) << fetched.size() << " of " << content.size() << " bytes";
    EXPECT_EQ(2u, takeLogLines().size());  // the read past the end

    EXPECT_EQ(1, delAudioHalDumpFile("capture.pcm"));
    EXPECT_EQ("", asString(getAudioHalDumpFileList()));
}

// Concurrent callers share only the directory, which changes under them.
TEST_F(DumpService, ServesConcurrentCallers) {
    const std::string content(100000, 'q');
    for (int i = 0; i < 8; ++i) writeFile(kDumpDir + "shared" + std::to_string(i), content);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // Each thread creates and deletes a file of its own and only reads the shared ones, so a
        // read's result does not depend on timing.
        threads.emplace_back([t, &content] {
            const std::string own = "own" + std::to_string(t);
            for (int round = 0; round < 50; ++round) {
                writeFile(kDumpDir + own, content);
                // The shared files are never deleted here, so the list cannot be empty; its exact
                // text varies as the other threads' files come and go.
                EXPECT_FALSE(asString(getAudioHalDumpFileList()).empty());
                const Read r = read(("shared" + std::to_string(round % 8)).c_str(), 4096, 3000);
                // 3000 bytes are 1000 groups of three, four characters each.
                EXPECT_EQ(4000u, r.result);
                EXPECT_EQ(1, delAudioHalDumpFile(own.c_str()));
            }
        });
    }
    // The threads hold a reference to the content, and destroying a thread that was not joined
    // ends the process.
    for (std::thread& thread : threads) thread.join();
    // Not compared: an entry deleted between the scan and its stat() logs an error, and how often
    // that happens is down to timing.
    takeLogLines();
}

}  // namespace
}  // namespace android
