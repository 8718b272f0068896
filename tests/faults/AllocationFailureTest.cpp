// SPDX-License-Identifier: Apache-2.0
// Every export, with each of its allocations failing in turn: the first, then the second,
// and so on until a call completes without meeting the failure. Each time the export gives
// its result or its documented failure result (never a partial one), throws nothing, crashes
// not, leaks nothing (under AddressSanitizer), leaves no descriptor open, and opens or
// removes nothing outside the dump directory (ChildAttempt.h).
//
// Runs in tests/support/dump-sandbox.sh, like the other tests of the exports.

#include <quorvel_vendor.h>

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ChildAttempt.h"
#include "DumpCalls.h"
#include "FailingAllocator.h"
#include "RecordingLog.h"
#include "dump/ReadBlock.h"
#include "support/DumpLogLines.h"
#include "support/DumpTestFiles.h"

namespace android {
namespace {

// One export's call, armed, and the check of what it gave, disarmed. |check| returns what
// is wrong, or the empty text.
struct Case {
    std::string name;
    std::function<void()> call;
    std::function<std::string()> check;
};

std::string listingTextWhenAllIsWell() {
    return asString(getAudioHalDumpFileList());
}

// The whole list or the empty text: never the list so far.
Case listingCase(const std::string& full) {
    const DumpCall<std::string> c = listingCall();
    return {c.name, c.make, [take = c.take, full] {
                const std::string text = take();
                return text == full || text.empty() ? "" : "a torn list: " + text;
            }};
}

// The size that an out-of-memory line of a read names, when |line| is one for |filePath|.
std::optional<android::quorvel::Size> sizeOfOutOfMemory(const std::string& line,
                                                        const std::string& filePath) {
    const std::string before = dump_lines::outOfMemory(filePath, 0);
    const size_t at = before.rfind("0)");
    if (line.compare(0, at, before, 0, at) != 0) return std::nullopt;
    const android::quorvel::Size size = strtoul(line.c_str() + at, nullptr, 10);
    if (line != dump_lines::outOfMemory(filePath, size)) return std::nullopt;
    return size;
}

// The whole text or none. A failed allocation of the read's own buffers (its block, its text:
// array news) is named in its line, and is never larger than what the range can need: the
// text of |readSize| bytes, with its zero.
Case readCase(const std::string& label, const char* name, android::quorvel::Size readSize,
              const std::string& text) {
    const DumpCall<Read> c = readCall(label, name, readSize);
    const std::string filePath = dumpDir() + name;
    const android::quorvel::Size most = readSize == 0 ? 0 : Base64_OutputSize(true, readSize) + 1;
    return {c.name, c.make, [take = c.take, text, filePath, most] {
                const Read r = take();
                std::string problem;
                if (!(r.result == 0 && r.null) && !(r.result == text.size() && r.text == text)) {
                    problem = "result " + std::to_string(r.result) + " and a text of " +
                              std::to_string(r.text.size()) + " characters";
                }
                const std::vector<std::string> lines = recording_log::lines();
                for (const std::string& line : lines) {
                    const std::optional<android::quorvel::Size> size =
                            sizeOfOutOfMemory(line, filePath);
                    if (size && *size > most) problem += " asked for more than it needs: " + line;
                }
                const failing_allocator::Failure failure = failing_allocator::failure();
                const std::string line = dump_lines::outOfMemory(filePath, failure.size);
                if (failure.arrayNew && std::count(lines.begin(), lines.end(), line) != 1) {
                    problem += " logged no line of its failed allocation: " + line;
                }
                return problem;
            }};
}

Case deleteCase(const char* name) {
    const DumpCall<int> c = deleteCall(name);
    return {c.name, c.make, [take = c.take] {
                const int result = take();
                return result == 1 ? "" : "result " + std::to_string(result);
            }};
}

const unsigned char kBytes[64] = {1, 2, 3, 250, 251, 252};

Case encodeTextCase() {
    const std::string full = encoded(std::string(kBytes, kBytes + sizeof(kBytes)));
    auto text = std::make_shared<std::optional<String8>>();
    return {"base64Encode", [text] { text->emplace(base64Encode(kBytes, sizeof(kBytes))); },
            [text, full] {
                const std::string got = asString(**text);
                text->reset();
                return got == full || got.empty() ? "" : "a partial text: " + got;
            }};
}

Case decodeTextCase() {
    const std::string bytes(kBytes, kBytes + sizeof(kBytes));
    // The argument exists before the call, as the caller's.
    auto text = std::make_shared<String8>(encoded(bytes).c_str());
    struct Out {
        unsigned char* data = nullptr;
        android::quorvel::Size length = 12345;
    };
    auto out = std::make_shared<Out>();
    return {"base64Decode", [text, out] { out->data = base64Decode(*text, &out->length); },
            [out, bytes] {
                const bool whole = out->data != nullptr && out->length == bytes.size() &&
                                   memcmp(out->data, bytes.data(), bytes.size()) == 0;
                const bool failed = out->data == nullptr && out->length == 0;
                base64_cleanup(reinterpret_cast<char*>(out->data));
                return whole || failed ? "" : "length " + std::to_string(out->length);
            }};
}

// A tool record, the payload length to ask for, and the result when all is well.
struct Record {
    const char* label;
    std::string bytes;
    android::quorvel::Size len;
    int expected;
};

Case recordCase(const Record& r) {
    const std::string& label = r.label;
    const std::string& record = r.bytes;
    const android::quorvel::Size len = r.len;
    const int expected = r.expected;
    auto text = std::make_shared<String8>(encoded(record).c_str());
    struct Out {
        int result = -1;
        char payload[8] = "-------";
    };
    auto out = std::make_shared<Out>();
    const std::string payload = len == 0 ? "-------" : record.substr(4) + "----";
    return {"Quorvel_GetDecodedData(" + label + ")",
            [text, out, len] { out->result = Quorvel_GetDecodedData(*text, len, out->payload); },
            [out, expected, payload] {
                const bool untouched = std::string(out->payload) == "-------";
                if (out->result == 0 && untouched) return std::string();
                if (out->result == expected && std::string(out->payload) == payload)
                    return std::string();
                return "result " + std::to_string(out->result) + ", payload " + out->payload;
            }};
}

Case decodingTableCase() {
    auto table = std::make_shared<char*>(nullptr);
    std::unique_ptr<char[]> expected(build_decoding_table());
    std::string full(expected.get(), 256);
    return {"build_decoding_table", [table] { *table = build_decoding_table(); },
            [table, full] {
                const bool whole = *table != nullptr && std::string(*table, 256) == full;
                const bool failed = *table == nullptr;
                base64_cleanup(*table);
                return whole || failed ? "" : "a wrong table";
            }};
}

// The buffer codec allocates nothing; with 64 bytes it takes the vector kernel's path, whose
// first use picks the kernel.
Case bufferCodecCase() {
    auto result = std::make_shared<std::string>();
    return {"Base64_OutputSize, Base64_Encode, Base64_Decode, base64_cleanup",
            [result] {
                char text[(sizeof(kBytes) + 2) / 3 * 4];
                unsigned char bytes[sizeof(kBytes)];
                const android::quorvel::Size length = Base64_Encode(kBytes, text, sizeof(kBytes));
                const android::quorvel::Size decoded = Base64_Decode(text, bytes, length);
                base64_cleanup(nullptr);
                *result = decoded == sizeof(kBytes) && memcmp(bytes, kBytes, decoded) == 0
                                  ? ""
                                  : "a wrong round trip";
            },
            [result] { return *result; }};
}

#ifdef QUORVEL_SYSTEM_PLATFORM
constexpr bool kRealLibutils = true;
#else
constexpr bool kRealLibutils = false;
#endif

struct AllocationAttempt {
    bool crashed = false;
    bool hung = false;
    bool failed = false;   // the chosen allocation came, and failed
    std::string problem;   // what is wrong
    std::string failedIn;  // where the failed allocation was asked for
};

// Runs |c| with allocation |n| failing.
AllocationAttempt attempt(const Case& c, size_t n) {
    const Attempt a = attemptInChild([&c, n](char* shared) {
        // A flag, then where the failed allocation was asked for: written in the call, so
        // that a child that crashed tells it too.
        recording_log::clear();
        failing_allocator::arm(n, shared + 1, 1023);
        bool threw = false;
        try {
            c.call();
        } catch (...) {
            threw = true;
        }
        shared[0] = failing_allocator::disarm() ? '1' : '0';
        return threw ? std::string("an exception escaped") : c.check();
    });
    return {a.crashed, a.hung, a.shared[0] == '1', a.problem, std::string(a.shared.data() + 1)};
}

class AllocationFailure : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(getenv("QUORVEL_DUMP_DIR_IS_SCRATCH"))
                << "run through tests/support/dump-sandbox.sh";
        plant();
    }
};

TEST_F(AllocationFailure, EveryExportGivesItsResultOrItsFailureResult) {
    const std::string zeros = encoded(std::string((1 << 20) + 1, '\0'));
    const std::vector<Case> cases = {
            listingCase(listingTextWhenAllIsWell()),
            readCase("dump", kName, 8192, encoded(dumpContent().substr(0, 8192))),
            readCase("missing", "missing", 4096, ""),
            readCase("device", "zero", (1 << 20) + 1, zeros),
            readCase("nothing", kName, 0, ""),
            deleteCase(kName),
            deleteCase("missing"),
            encodeTextCase(),
            decodeTextCase(),
            recordCase({"record", std::string("\x07xyzabc"), 3, 7}),
            recordCase({"number", "4096", 0, 4096}),
            decodingTableCase(),
            bufferCodecCase(),
    };
    for (const Case& c : cases) {
        std::vector<size_t> skipped;
        size_t n = 1;
        for (;; ++n) {
            plant();
            const AllocationAttempt a = attempt(c, n);
            if (a.hung) {
                // Each attempt after it would wait as long again.
                FAIL() << c.name << ": hung with allocation " << n << " failing, and was ended "
                       << "after " << kHangSeconds << " s";
            }
            if (a.crashed) {
                // Debian's libutils may crash inside String8 on a failed allocation of its
                // own; anywhere else a crash is a fault.
                if (kRealLibutils && a.failedIn.find("libutils") != std::string::npos) {
                    skipped.push_back(n);
                    continue;
                }
                ADD_FAILURE() << c.name << ": crashed with allocation " << n << " failing (in "
                              << a.failedIn << ")";
                break;
            }
            EXPECT_EQ("", a.problem) << c.name << ", allocation " << n << " failing";
            if (!a.failed) break;
            if (n == 1000) {
                ADD_FAILURE() << c.name << ": still allocating after " << n << " allocations";
                break;
            }
        }
        std::string line = c.name + ": " + std::to_string(n - 1) + " allocations, each failed";
        if (!skipped.empty()) {
            line += "; skipped, as libutils crashed when its own allocation failed:";
            for (size_t index : skipped) line += " " + std::to_string(index);
        }
        printf("%s\n", line.c_str());
    }
}

// A stream's text grows by doubling, so that its cost stays linear in its length whatever
// the allocator's realloc does: 32 times the bytes take only a few allocations more,
// whatever the block that a read goes through.
TEST_F(AllocationFailure, AStreamReadDoublesItsText) {
    const auto allocations = [](android::quorvel::Size readSize) {
        const DumpCall<Read> c = readCall("device", "zero", readSize);
        failing_allocator::arm(0);
        c.make();
        const size_t count = failing_allocator::counted();
        failing_allocator::disarm();
        const Read r = c.take();
        EXPECT_EQ(Base64_OutputSize(true, readSize), r.result) << readSize;
        return count;
    };
    const size_t small = allocations(1ul << 20);
    const size_t large = allocations(32ul << 20);
    printf("a stream's read of 1 MiB: %zu allocations, of 32 MiB: %zu\n", small, large);
    // log2(32) doublings more, and one for where the text's size falls between two.
    EXPECT_LE(large, small + 5 + 1) << "the text grows by less than doubling";
}

// A read holds its text and one block of the file's bytes at most, however large its range:
// a regular file's text is allocated once, at its full size, and the bytes pass through the
// block.
TEST_F(AllocationFailure, AReadHoldsOneBlockBesideItsText) {
    const android::quorvel::Size size = dumpContent().size();
    ASSERT_LT(2 * dump::kReadBlockSize, size) << "plant a dump of several blocks";
    const DumpCall<Read> c = readCall("dump", kName, size);
    failing_allocator::arm(0);
    c.make();
    const size_t bytes = failing_allocator::countedBytes();
    const size_t largest = failing_allocator::largestCounted();
    failing_allocator::disarm();
    const Read r = c.take();
    const size_t text = Base64_OutputSize(true, size) + 1;
    ASSERT_EQ(text - 1, r.result);
    printf("a read of %zu bytes: %zu bytes allocated, the largest allocation %zu\n",
           static_cast<size_t>(size), bytes, largest);
    EXPECT_EQ(text, largest) << "the text is not allocated at once";
    // Besides the text: the block, and the path's few bytes.
    EXPECT_GE(dump::kReadBlockSize + 4096, bytes - text) << "more than a block beside the text";
}

// What the bundled stand-in must share with the platform's String8 when memory runs out.
TEST_F(AllocationFailure, String8FailsWithoutEndingTheProcess) {
    failing_allocator::arm(1);
    const String8 failed("abc");
    const bool constructionFailed = failing_allocator::disarm();
    EXPECT_TRUE(constructionFailed);
    EXPECT_EQ("", asString(failed));

    String8 text("abc");
    failing_allocator::arm(1);
    const String8 copy(text);  // shares the text: nothing to allocate
    const bool copyAllocated = failing_allocator::disarm();
    EXPECT_FALSE(copyAllocated);
    EXPECT_EQ("abc", asString(copy));

    failing_allocator::arm(1);
    const status_t status = text.append("def");
    failing_allocator::disarm();
    EXPECT_EQ(NO_MEMORY, status);
    EXPECT_EQ("abc", asString(text));
}

}  // namespace
}  // namespace android
