// SPDX-License-Identifier: Apache-2.0
// What the library relies on of String8 and the log, checked against whichever platform
// this build uses: the stand-ins or Debian's real libutils and liblog.

#include <utils/String8.h>

#include <gtest/gtest.h>

#include <string>

#ifdef QUORVEL_BUNDLED_PLATFORM
#include <android/log.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <memory>
#endif

namespace android {
namespace {

std::string text(const String8& s) {
    return std::string(s.c_str(), s.length());
}

TEST(String8, CopiesItsSourceAndKeepsCopiesApart) {
    char source[] = "abc";
    // Changing the source array afterwards shows whether the string holds its own characters or
    // points into the array.
    String8 a(source);
    source[0] = 'x';
    EXPECT_EQ("abc", text(a));

    String8 b(a);
    b.append("def");
    a.append(String8("!"));
    EXPECT_EQ("abc!", text(a));
    EXPECT_EQ("abcdef", text(b));

    // After setTo() the two hold equal text, so the append to b shows whether they still share
    // storage.
    a.setTo(b);
    b.append("g");
    EXPECT_EQ("abcdef", text(a));
    EXPECT_EQ(6u, a.length());
}

TEST(String8, KeepsExactlyTheCountedCharacters) {
    // The count of 4 takes 'a', the zero, 'b' and 'c' and leaves out 'd': an embedded zero does
    // not end the text.
    const String8 counted("a\0bcd", 4);
    EXPECT_EQ(4u, counted.length());
    EXPECT_EQ(std::string("a\0bc", 4), text(counted));
    EXPECT_EQ('\0', counted.c_str()[4]);

    const String8 empty("");
    EXPECT_EQ(0u, empty.length());
    // Fatal on failure, since the next line dereferences the pointer.
    ASSERT_NE(nullptr, empty.c_str());
    EXPECT_EQ('\0', empty.c_str()[0]);
}

TEST(String8, GrowsByAppendingManyPieces) {
    String8 s("");
    std::string expected;
    // The pieces add up to 20 + 270 + 3600 + 45000 = 48890 characters, so the string must outgrow
    // its storage many times.
    for (int i = 0; i < 10000; ++i) {
        const std::string piece = std::to_string(i) + ",";
        s.append(String8(piece.c_str()));
        expected += piece;
    }
    EXPECT_EQ(expected, text(s));
}

#ifdef QUORVEL_BUNDLED_PLATFORM
// Runs |log| with stderr sent to a scratch file and returns what reached it.
template <typename Log>
std::string stderrOf(Log log) {
    const std::unique_ptr<FILE, int (*)(FILE*)> scratch(tmpfile(), fclose);
    // Keeps the original stderr open under another descriptor, so that it can be put back after
    // the call.
    const int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    // The null test comes first because fileno() needs a valid stream. If dup2() fails, stderr
    // still points where it did, and only the saved descriptor needs closing.
    if (scratch == nullptr || saved < 0 || dup2(fileno(scratch.get()), STDERR_FILENO) < 0) {
        ADD_FAILURE() << "cannot send stderr to a scratch file: " << strerror(errno);
        if (saved >= 0) close(saved);
        return {};
    }
    log();
    EXPECT_GE(dup2(saved, STDERR_FILENO), 0) << strerror(errno);
    close(saved);
    std::string out;
    // The duplicated descriptor shares its file offset with the scratch stream, so the writes left
    // it at the end and reading must start with a rewind.
    EXPECT_EQ(0, fseek(scratch.get(), 0, SEEK_SET)) << strerror(errno);
    // An int keeps a 0xff byte distinct from EOF.
    for (int c; (c = fgetc(scratch.get())) != EOF;) out += static_cast<char>(c);
    return out;
}

TEST(StandInLog, WritesOneBriefLinePerCallAtEveryPriority) {
    EXPECT_EQ("D/Quorvel: f(), n = 3\n", stderrOf([] {
                  __android_log_print(ANDROID_LOG_DEBUG, "Quorvel", "%s(), n = %zu", "f",
                                      size_t{3});
              }));
    // A message's own line break is not doubled.
    EXPECT_EQ("W/Quorvel: readSize = 0\nE/Quorvel: bad\n", stderrOf([] {
                  __android_log_print(ANDROID_LOG_WARN, "Quorvel", "readSize = 0\n");
                  __android_log_print(ANDROID_LOG_ERROR, "Quorvel", "bad");
              }));
    // With the prefix and line break the line is 4 + 5000 + 1 = 5005 bytes, and none may be cut
    // off.
    const std::string longMessage(5000, 'x');
    EXPECT_EQ("V/T: " + longMessage + "\n", stderrOf([&] {
                  __android_log_print(ANDROID_LOG_VERBOSE, "T", "%s", longMessage.c_str());
              }));
}
#endif

}  // namespace
}  // namespace android
