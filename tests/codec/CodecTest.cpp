// SPDX-License-Identifier: Apache-2.0
// The buffer codec: size rule, encoder, decoder and the decoding table.

#include <quorvel_vendor.h>

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#if defined(__aarch64__) || defined(__arm__)
#include <asm/hwcap.h>
#include <sys/auxv.h>
#endif

#include "codec/Dispatch.h"
#include "codec/KernelTable.h"
#include "codec/ScalarKernel.h"
#include "support/Sentinel.h"
#include "support/TestBytes.h"
#include "support/TestCodecs.h"

namespace android {
namespace {

constexpr char kSentinelChar = static_cast<char>(kSentinel);

TEST(Base64OutputSize, FollowsTheSizeRule) {
    struct Case {
        bool encode;
        android::quorvel::Size length;
        android::quorvel::Size expected;
    };
    const Case cases[] = {
            {true, 0, 0},
            {true, 1, 4},
            {true, 2, 4},
            {true, 3, 4},
            {true, 4, 8},
            {true, 7, 12},
            {true, 100, 136},
            // The longest input whose text length still fits, and the first that does not.
            {true, ULONG_MAX / 4 * 3, ULONG_MAX / 4 * 4},
            {true, ULONG_MAX / 4 * 3 + 1, 0},
            {true, ULONG_MAX, 0},
            {false, 0, 0},
            {false, 3, 0},
            {false, 4, 3},
            {false, 5, 3},
            {false, 7, 3},
            {false, 8, 6},
            {false, 100, 75},
            {false, ULONG_MAX, ULONG_MAX / 4 * 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, Base64_OutputSize(c.encode, c.length))
                << "encode=" << c.encode << " length=" << c.length;
    }
}

struct CodecCase {
    const char* bytes;  // hexadecimal
    const char* text;
};

// Edge cases of the encoding, and the RFC 4648 section 10 vectors with "-" for "=".
const CodecCase kEncodeCases[] = {
        {"41", "QQ--"},
        {"41 42", "QUI-"},
        {"41 42 43", "QUJD"},
        {"41 42 43 44", "QUJDRA--"},
        {"41 42 43 44 45", "QUJDREU-"},
        {"41 42 43 44 45 46", "QUJDREVG"},
        {"ff", "/w--"},
        {"ff fe", "//4-"},
        {"ff fe fd", "//79"},
        {"fa fb fc fd fe ff", "+vv8/f7/"},
        {"00", "AA--"},
        {"00 00", "AAA-"},
        {"41 00", "QQA-"},
        {"00 00 00", "AAAA"},
        {"66", "Zg--"},
        {"66 6f", "Zm8-"},
        {"66 6f 6f", "Zm9v"},
        {"66 6f 6f 62", "Zm9vYg--"},
        {"66 6f 6f 62 61", "Zm9vYmE-"},
        {"66 6f 6f 62 61 72", "Zm9vYmFy"},
};

class Base64Codec : public OnEachCodec {};

INSTANTIATE_TEST_SUITE_P(AllKernels, Base64Codec, testing::ValuesIn(allCodecs()), codecName);

// On buffers of exact sizes: AddressSanitizer sees any access past either end.
TEST_P(Base64Codec, EncodesEachCaseIntoExactlyItsText) {
    for (const CodecCase& c : kEncodeCases) {
        const std::string expected = c.text;
        const Result<std::string> result = GetParam().encodeExact(fromHex(c.bytes));
        EXPECT_EQ(expected.size(), result.returned) << c.bytes;
        EXPECT_EQ(expected, result.output) << c.bytes;
    }
}

TEST_P(Base64Codec, EncodeRefusesWhatItCannotServeWithoutWriting) {
    const Codec& codec = GetParam();
    const unsigned char bytes[3] = {1, 2, 3};
    char out[8] = {kSentinelChar, kSentinelChar, kSentinelChar, kSentinelChar};
    EXPECT_EQ(0u, codec.encode(bytes, out, 0));
    EXPECT_EQ(0u, codec.encode(bytes, nullptr, 3));
    // A length whose text does not fit in an unsigned long; nothing may be read or written.
    EXPECT_EQ(0u, codec.encode(bytes, out, ULONG_MAX / 4 * 3 + 1));
    EXPECT_EQ(0u, codec.encode(bytes, out, ULONG_MAX));
    EXPECT_EQ(std::string(4, kSentinelChar), std::string(out, 4));
}

struct DecodeCase {
    const char* text;
    const char* bytes;  // hexadecimal
};

const DecodeCase kDecodeCases[] = {
        {"QQ--", "41"},
        {"QUI-", "41 42"},
        {"QUJD", "41 42 43"},
        {"QUJDRA--", "41 42 43 44"},
        {"----", "00"},
        {"A---", "00"},
        // A pad second to last counts even when the last character is none.
        {"AB-C", "00 10"},
        {"A-B-", "00 00"},
        // Pads anywhere else stand for six zero bits and do not shorten the result.
        {"-QUJ", "01 05 09"},
        {"QQ--QUJD", "41 00 00 41 42 43"},
        {"QUJD-A--", "41 42 43 00"},
        {"QQA-", "41 00"},
        // "=" is no pad here: it is a character outside the alphabet, worth zero bits.
        {"QQ==", "41 00 00"},
        {"Zm9vYmFy", "66 6f 6f 62 61 72"},
        // Everything outside the alphabet, high bytes included, decodes as zero bits
        // whatever the signedness of char.
        {"\n \x80\xff", "00 00 00"},
        {"Q\xc1Q\x01", "40 04 00"},
};

// Into exactly the decoded length, the least room a caller may give.
TEST_P(Base64Codec, DecodesEachCaseIntoExactlyItsBytes) {
    for (const DecodeCase& c : kDecodeCases) {
        const std::string text = c.text;
        const std::vector<unsigned char> expected = fromHex(c.bytes);
        const Result<std::vector<unsigned char>> result =
                GetParam().decodeExact(text, expected.size());
        EXPECT_EQ(expected.size(), result.returned) << testing::PrintToString(text);
        EXPECT_EQ(toHex(expected), toHex(result.output)) << testing::PrintToString(text);
    }
}

TEST_P(Base64Codec, DecodeRefusesBadLengthsAndNullOutputWithoutWriting) {
    const Codec& codec = GetParam();
    std::vector<unsigned char> out(8, kSentinel);
    for (android::quorvel::Size length : {1, 2, 3, 5, 6, 7}) {
        EXPECT_EQ(0u, codec.decode("QUJDREVG", out.data(), length)) << length;
    }
    // Nothing is read for an empty text.
    EXPECT_EQ(0u, codec.decode(nullptr, out.data(), 0));
    EXPECT_EQ(0u, codec.decode("QUJD", nullptr, 4));
    EXPECT_EQ(std::vector<unsigned char>(8, kSentinel), out);
}

// Long enough for every kernel's loop, at every length and alignment: the text comes back
// as the bytes, and nothing around either buffer is touched.
TEST_P(Base64Codec, RoundTripsEveryLengthAndAlignment) {
    const Codec& codec = GetParam();
    std::vector<unsigned char> bytes(700);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 131 + 7);
    for (size_t offset = 0; offset < 4; ++offset) {
        for (size_t n = 1; n + offset <= bytes.size(); ++n) {
            const size_t length = Base64_OutputSize(true, n);
            std::string text(length + offset + 1, kSentinelChar);
            ASSERT_EQ(length, codec.encode(bytes.data() + offset, &text[offset], n));
            ASSERT_EQ(kSentinelChar, text.back()) << n;
            std::vector<unsigned char> back(n + offset + 1, kSentinel);
            ASSERT_EQ(n, codec.decode(&text[offset], back.data() + offset, length));
            ASSERT_TRUE(std::equal(bytes.begin() + offset, bytes.begin() + offset + n,
                                   back.begin() + offset))
                    << n << " bytes at offset " << offset;
            ASSERT_EQ(kSentinel, back.back()) << n;
        }
    }
}

// The kernel that the dispatch must choose on this CPU, named from what the CPU is, not from
// the kernels' own predicates: where a run on an emulated CPU model names it
// (QUORVEL_EXPECTED_KERNEL, tests/CMakeLists.txt), that one; else from the features that the
// kernel reports, in the order of the table: on x86-64 the flags of /proc/cpuinfo, which
// leave out those whose registers the operating system does not save, on ARM the auxiliary
// vector's word for NEON.
std::string expectedKernel() {
    if (const char* named = getenv("QUORVEL_EXPECTED_KERNEL")) return named;
#if defined(__x86_64__)
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line) && line.rfind("flags", 0) != 0) {
    }
    std::istringstream words(line);
    const std::set<std::string> flags{std::istream_iterator<std::string>(words), {}};
    const auto has = [&flags](std::initializer_list<const char*> names) {
        return std::all_of(names.begin(), names.end(),
                           [&flags](const char* name) { return flags.count(name) != 0; });
    };
    if (has({"avx512f", "avx512bw", "avx512vl", "avx512vbmi", "bmi2"})) return "avx512vbmi";
    if (has({"avx2"})) return "avx2";
    if (has({"ssse3"})) return "ssse3";
#elif defined(__aarch64__)
    if ((getauxval(AT_HWCAP) & HWCAP_ASIMD) != 0) return "neon64";
#elif defined(__arm__)
    if ((getauxval(AT_HWCAP) & HWCAP_NEON) != 0) return "neon32";
#endif
    return "scalar";
}

// The exports' kernel is the expected one; the rows before it in the table are those that
// this CPU cannot run, and every row from it on runs. Each row's name is its own, and the
// scalar kernel is the last row.
TEST(Base64Dispatch, ChoosesTheKernelOfThisCpu) {
    const std::string expected = expectedKernel();
    bool reached = false;
    std::map<std::string, int> rowsByName;
    for (const base64::Kernel* kernel : base64::kernelTable()) {
        EXPECT_EQ(1, ++rowsByName[kernel->name]) << "two rows named " << kernel->name;
        reached = reached || kernel->name == expected;
        EXPECT_EQ(reached, kernel->supported()) << kernel->name;
    }
    ASSERT_TRUE(reached) << "no row of the table is the kernel " << expected;
    EXPECT_EQ(expected, base64::chosenKernel().name);
    const base64::KernelTable table = base64::kernelTable();
    ASSERT_GT(table.size, 0u);
    EXPECT_EQ(&base64::kScalarKernel, table.rows[table.size - 1]);
}

TEST(BuildDecodingTable, MapsTheAlphabetAndZeroesEverythingElse) {
    char* table = build_decoding_table();
    ASSERT_NE(nullptr, table);
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int code = 0; code < 256; ++code) {
        const size_t value = alphabet.find(static_cast<char>(code));
        const int expected = value == std::string::npos ? 0 : static_cast<int>(value);
        EXPECT_EQ(expected, static_cast<unsigned char>(table[code])) << "code " << code;
    }
    const std::pair<char, int> spotChecks[] = {{'A', 0},  {'Z', 25}, {'a', 26}, {'z', 51},
                                               {'0', 52}, {'9', 61}, {'+', 62}, {'/', 63}};
    for (const auto& [character, value] : spotChecks) {
        EXPECT_EQ(value, table[static_cast<unsigned char>(character)]) << character;
    }
    base64_cleanup(table);
    base64_cleanup(nullptr);
}

}  // namespace
}  // namespace android
