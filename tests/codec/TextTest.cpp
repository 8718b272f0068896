// SPDX-License-Identifier: Apache-2.0
// The text and record helpers: base64Encode, base64Decode and Quorvel_GetDecodedData, with
// the exact log lines that each case produces.

#include <quorvel_vendor.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "support/String8Text.h"
#include "support/TestBytes.h"

namespace android {
namespace {

// Log lines with pointers, which differ from run to run, shown as "<ptr>".
Lines takeLinesWithoutPointers() {
    Lines lines = takeLogLines();
    for (std::string& line : lines) {
        for (size_t at = line.find("0x"); at != std::string::npos; at = line.find("0x", at)) {
            const size_t end = line.find_first_not_of("0123456789abcdef", at + 2);
            line.replace(at, end - at, "<ptr>");
        }
    }
    return lines;
}

class TextHelpers : public testing::Test {
  protected:
    void SetUp() override { takeLogLines(); }
};

TEST_F(TextHelpers, Base64EncodeReturnsTheTextOrEmpty) {
    struct Case {
        const char* bytes;  // hexadecimal
        const char* text;
    };
    const Case cases[] = {{"61 62 63", "YWJj"}, {"61", "YQ--"}, {"61 62", "YWI-"}, {"", ""}};
    for (const Case& c : cases) {
        const std::vector<unsigned char> bytes = fromHex(c.bytes);
        EXPECT_EQ(c.text, asString(base64Encode(bytes.data(), bytes.size()))) << c.bytes;
    }
    const unsigned char byte = 0x61;
    EXPECT_EQ("", asString(base64Encode(nullptr, 3)));
    // A text too long for an unsigned long, and the longest one that fits, too large to
    // allocate on any data model; neither reads |byte|'s neighbours.
    EXPECT_EQ("", asString(base64Encode(&byte, ULONG_MAX)));
    EXPECT_EQ("", asString(base64Encode(&byte, ULONG_MAX / 4 * 3)));
    EXPECT_EQ(Lines{}, takeLogLines());
}

TEST_F(TextHelpers, Base64DecodeHandsOutZeroTerminatedBytesOrNull) {
    constexpr android::quorvel::Size kUntouched = 0xdeadbeef;
    const std::string warning = "W/Quorvel: base64Decode(), Decode Error!!!after decode (<ptr>), ";
    struct Case {
        std::string text;
        const char* buffer;  // hexadecimal, with the zero bytes after the decoded ones
        android::quorvel::Size outLen;
        Lines lines;
    };
    const Case cases[] = {
            {"YQ--", "61 00 00 00", 1, {}},
            {"YWJj", "61 62 63 00", 3, {}},
            {"QUJDRA--", "41 42 43 44 00 00 00", 4, {}},
            {"", nullptr, kUntouched, {}},
            {"ABCDE", nullptr, 0, {warning + "encSize(5), decodeSize(0)"}},
            {"A", nullptr, 0, {warning + "encSize(1), decodeSize(0)"}},
            {"ABC", nullptr, 0, {warning + "encSize(3), decodeSize(0)"}},
    };
    for (const Case& c : cases) {
        android::quorvel::Size outLen = kUntouched;
        unsigned char* decoded = base64Decode(String8(c.text.c_str()), &outLen);
        EXPECT_EQ(c.outLen, outLen) << c.text;
        EXPECT_EQ(c.lines, takeLinesWithoutPointers()) << c.text;
        if (c.buffer == nullptr) {
            EXPECT_EQ(nullptr, decoded) << c.text;
            continue;
        }
        ASSERT_NE(nullptr, decoded) << c.text;
        const std::vector<unsigned char> expected = fromHex(c.buffer);
        EXPECT_EQ(c.buffer, toHex({decoded, decoded + expected.size()})) << c.text;
        base64_cleanup(reinterpret_cast<char*>(decoded));
    }
}

std::string entry(const std::string& len) {
    return "D/Quorvel: Quorvel_GetDecodedData in, len = " + len;
}
std::string number(const char* value) {
    return std::string("D/Quorvel: Quorvel_GetDecodedData len = 0 ret(") + value + ")";
}
std::string decodeError(const char* sizes) {
    return std::string("E/Quorvel: Quorvel_GetDecodedData(), Decode Error!!!after decode (), ") +
           sizes;
}
constexpr char kFormat[] = "D/Quorvel: Quorvel_GetDecodedData decoded buffer isn't right format";

TEST_F(TextHelpers, GetDecodedDataReadsRecordsAndNumbers) {
    struct Case {
        std::string text;
        android::quorvel::Size len;
        int result;
        const char* payload;  // hexadecimal; null when |out| must stay untouched
        Lines lines;
    };
    const std::string longNegative =
            base64Encode(
                    reinterpret_cast<const unsigned char*>(("-" + std::string(1000, '9')).c_str()),
                    1001)
                    .c_str();
    const Case cases[] = {
            // Payload form: status byte, three bytes unexamined, then exactly |len| bytes.
            {"BwAAAEFC", 2, 7, "41 42", {entry("2")}},
            {"BwAAAEFC", 3, 0, nullptr, {entry("3"), kFormat}},
            // A record longer than its stated length is refused too.
            {"BwAAAEFC", 1, 0, nullptr, {entry("1"), kFormat}},
            {"yAAAAFg-", 1, 200, "58", {entry("1")}},
            {"/wkJCQE-", 1, 255, "01", {entry("1")}},
            {"BQAAAA--", 1, 0, nullptr, {entry("1"), kFormat}},
            {"A",
             1,
             0,
             nullptr,
             {entry("1"), decodeError("sz_in(1), sz_needed(0), sz_dec(0)"), kFormat}},
            // 4 + len wraps for these lengths; none may be accepted.
            {"A",
             ULONG_MAX - 3,
             0,
             nullptr,
             {entry(std::to_string(ULONG_MAX - 3)),
              decodeError("sz_in(1), sz_needed(0), sz_dec(0)"), kFormat}},
            {"QQ--", ULONG_MAX - 2, 0, nullptr, {entry(std::to_string(ULONG_MAX - 2)), kFormat}},
            {"QUJD", ULONG_MAX, 0, nullptr, {entry(std::to_string(ULONG_MAX)), kFormat}},
            // Number form.
            {"BwAAAEFC", 0, 0, nullptr, {entry("0"), number("0")}},
            {"BQAAAA--", 0, 0, nullptr, {entry("0"), number("0")}},
            {"MTIz", 0, 123, nullptr, {entry("0"), number("123")}},
            {"LTU-", 0, -5, nullptr, {entry("0"), number("-5")}},
            {"NDI-", 0, 42, nullptr, {entry("0"), number("42")}},
            {"IDEyYWI-", 0, 12, nullptr, {entry("0"), number("12")}},
            {"IAkrMTJ4", 0, 12, nullptr, {entry("0"), number("12")}},
            // All six white-space characters are skipped (09 0a 0b 0c 0d 20 "-42"), and no
            // other control character is (08 "42", 0e "42").
            {"CQoLDA0gLTQy", 0, -42, nullptr, {entry("0"), number("-42")}},
            {"CDQy", 0, 0, nullptr, {entry("0"), number("0")}},
            {"DjQy", 0, 0, nullptr, {entry("0"), number("0")}},
            {"YWJj", 0, 0, nullptr, {entry("0"), number("0")}},
            {"MjE0NzQ4MzY0Nw--", 0, INT_MAX, nullptr, {entry("0"), number("2147483647")}},
            {"MjE0NzQ4MzY0OA--", 0, INT_MAX, nullptr, {entry("0"), number("2147483647")}},
            {"LTIxNDc0ODM2NDk-", 0, INT_MIN, nullptr, {entry("0"), number("-2147483648")}},
            {longNegative, 0, INT_MIN, nullptr, {entry("0"), number("-2147483648")}},
            {"A",
             0,
             0,
             nullptr,
             {entry("0"), decodeError("sz_in(1), sz_needed(0), sz_dec(0)"), number("0")}},
            {"ABCDE",
             0,
             0,
             nullptr,
             {entry("0"), decodeError("sz_in(5), sz_needed(3), sz_dec(0)"), number("0")}},
            // The empty text, whatever the form.
            {"", 0, 0, nullptr, {}},
            {"", 2, 0, nullptr, {}},
    };
    for (const Case& c : cases) {
        const std::string label = c.text.substr(0, 16) + " len=" + std::to_string(c.len);
        std::vector<unsigned char> out(8, 0xa5);
        EXPECT_EQ(c.result, Quorvel_GetDecodedData(String8(c.text.c_str()), c.len, out.data()))
                << label;
        EXPECT_EQ(c.lines, takeLogLines()) << label;
        std::vector<unsigned char> expected(8, 0xa5);
        if (c.payload != nullptr) {
            const std::vector<unsigned char> payload = fromHex(c.payload);
            std::copy(payload.begin(), payload.end(), expected.begin());
        }
        EXPECT_EQ(toHex(expected), toHex(out)) << label;
    }
}

TEST_F(TextHelpers, NumberFormNeverTouchesOut) {
    EXPECT_EQ(123, Quorvel_GetDecodedData(String8("MTIz"), 0, nullptr));
}

}  // namespace
}  // namespace android
