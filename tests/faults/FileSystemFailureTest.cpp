// SPDX-License-Identifier: Apache-2.0
// Every export of the dump-file service with each of its file-system calls failing in turn,
// in each of the ways that the call typically fails: the first such call, then the second,
// and so on until the export completes without meeting the failure. Each time the export
// gives the result and the log lines documented for that failure, crashes not, keeps every
// descriptor that it opens closed on exec, leaks no descriptor or memory, and opens, changes
// or removes nothing but what it was asked to (ChildAttempt.h). The codec's exports make no
// file-system call.
//
// Runs in tests/support/dump-sandbox.sh, like the other tests of the exports.

#include <quorvel_vendor.h>

#include <gtest/gtest.h>

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ChildAttempt.h"
#include "DumpCalls.h"
#include "FailingFileSystem.h"
#include "support/DumpLogLines.h"
#include "support/DumpTestFiles.h"
#include "support/LogCapture.h"

namespace android {
namespace {

using failing_file_system::Call;
using failing_file_system::Fault;
using failing_file_system::Report;
using Kind = Fault::Kind;

// The ways each call typically fails. A short read and an interrupted call must not change
// the result; the end of the file before its size says is a file that shrank.
const Fault kFaults[] = {
        {Call::kOpen, Kind::kError, EACCES},
        {Call::kOpen, Kind::kError, EMFILE},
        {Call::kOpen, Kind::kError, ENOMEM},
        {Call::kFstat, Kind::kError, EIO},
        {Call::kFstat, Kind::kError, ENOMEM},
        // An entry's status: it is logged and left out, but when interrupted, asked again.
        {Call::kFstatAt, Kind::kError, ENOENT},
        {Call::kFstatAt, Kind::kError, EACCES},
        {Call::kFstatAt, Kind::kError, EOVERFLOW},
        {Call::kFstatAt, Kind::kError, ENOMEM},
        {Call::kFstatAt, Kind::kError, EINTR},
        {Call::kGetdents, Kind::kError, EIO},
        {Call::kGetdents, Kind::kError, ENOENT},
        {Call::kGetdents, Kind::kError, EINTR},
        {Call::kLseek, Kind::kError, EINVAL},
        {Call::kLseek, Kind::kError, ESPIPE},
        {Call::kPread, Kind::kError, EIO},
        {Call::kPread, Kind::kError, EINTR},
        {Call::kPread, Kind::kShort, 0},
        {Call::kPread, Kind::kEnd, 0},
        {Call::kRead, Kind::kError, EIO},
        {Call::kRead, Kind::kError, EINTR},
        {Call::kRead, Kind::kError, EAGAIN},
        {Call::kRead, Kind::kShort, 0},
        {Call::kRead, Kind::kEnd, 0},
        {Call::kClose, Kind::kError, EIO},
        {Call::kClose, Kind::kError, EINTR},
        {Call::kUnlink, Kind::kError, EACCES},
        {Call::kUnlink, Kind::kError, EBUSY},
        {Call::kUnlink, Kind::kError, EROFS},
        {Call::kRmdir, Kind::kError, EACCES},
        {Call::kRmdir, Kind::kError, EBUSY},
        {Call::kRmdir, Kind::kError, ENOTEMPTY},
};

// Whether the library makes the call again after |fault|, so that it changes nothing: an
// interrupted read or status. An interrupted close is not made again (the descriptor is gone
// whatever close() reports), nor an open.
bool retried(const Fault& fault) {
    const bool retriedCall = fault.call == Call::kGetdents || fault.call == Call::kFstatAt ||
                             fault.call == Call::kRead || fault.call == Call::kPread;
    return retriedCall && fault.kind == Kind::kError && fault.error == EINTR;
}

std::string describe(const Fault& fault) {
    std::string text = failing_file_system::nameOf(fault.call);
    switch (fault.kind) {
        case Kind::kError:
            return text + " " + strerrorname_np(fault.error);
        case Kind::kShort:
            return text + " short";
        case Kind::kEnd:
            return text + " at the end";
    }
    return text;
}

std::string linesText(const Lines& lines) {
    std::string text;
    for (const std::string& line : lines) text += "\n    " + line;
    return text;
}

// What is wrong with |text| and |lines|, against what was expected.
std::string compare(const std::string& expectedText, const std::string& text,
                    const Lines& expectedLines, const Lines& lines) {
    std::string problem;
    if (text != expectedText) {
        problem += " a text of " + std::to_string(text.size()) + " characters, not " +
                   std::to_string(expectedText.size());
    }
    if (lines != expectedLines) {
        problem += " logged" + linesText(lines) + "\n  not" + linesText(expectedLines);
    }
    return problem;
}

// One export's call, armed, and the check of what it gave, disarmed, against what the fault
// that the report tells of must give. |check| returns what is wrong, or the empty text.
struct Case {
    std::string name;
    std::function<void()> call;
    std::function<std::string(const Fault&, const Report&)> check;
    std::string removes = "";  // the one entry that the call may remove
    Fillers fillers = Fillers::kWithout;
    std::optional<Call> only = std::nullopt;  // the one call that it fails, or every one
};

// The listing of the entries that plant() puts in with |fillers|.
Case listingCase(Fillers fillers) {
    // Each entry's size, but the dangling link's, whose stat fails.
    std::map<std::string, std::string> sizes;
    for (const std::string& name : plantedNames(fillers)) {
        if (name != "0dangling") sizes[name] = sizeOf(dumpDir() + name);
    }
    const DumpCall<std::string> c = listingCall();
    return {c.name, c.make,
            [take = c.take, sizes](const Fault& fault, const Report& report) {
                const std::string text = take();
                const bool hit = report.hit && !retried(fault);
                std::set<std::string> failed = {"0dangling"};
                std::string expected;
                if (hit && (fault.call == Call::kOpen || fault.call == Call::kGetdents)) {
                    failed.clear();  // nothing listed, and no entry looked at
                } else {
                    // An entry whose status fails, for whatever reason, is logged and left out.
                    if (hit && fault.call == Call::kFstatAt) failed.insert(report.path);
                    for (const auto& [name, size] : sizes) {
                        if (failed.count(name) != 0) continue;
                        if (!expected.empty()) expected += ",";
                        expected += name;
                        expected += ",";
                        expected += size;
                    }
                }
                Lines lines;
                for (const std::string& name : failed) {
                    lines.push_back(dump_lines::statError(dumpDir() + name, name));
                }
                return compare(expected, text, lines, takeLogLines());
            },
            "", fillers};
}

// A read from offset 0 of |readSize| bytes, of which the entry holds |content|.
Case readCase(const char* name, android::quorvel::Size readSize, const std::string& content) {
    const DumpCall<Read> c = readCall(name, name, readSize);
    const std::string filePath = dumpDir() + name;
    const std::string whole = encoded(content);
    return {c.name, c.make,
            [take = c.take, content, whole, filePath](const Fault& fault, const Report& report) {
                const Read r = take();
                const bool consistent = r.result == r.text.size() && r.null == (r.result == 0);

                // What the fault leaves of the read: all of it, none, or the bytes before it.
                std::string expected = whole;
                Lines lines;
                if (!report.hit || retried(fault)) {
                } else if (fault.call == Call::kOpen) {
                    expected.clear();
                    lines = {dump_lines::fopenFail(filePath)};
                } else if (fault.call == Call::kLseek) {
                    expected.clear();
                    lines = {dump_lines::fseekError()};
                } else if (fault.call == Call::kClose) {
                    lines = {dump_lines::fcloseError(filePath)};
                } else if ((fault.call == Call::kRead || fault.call == Call::kPread) &&
                           fault.kind != Kind::kShort) {
                    expected = encoded(content.substr(0, report.delivered));
                    if (fault.kind == Kind::kError) {
                        lines.push_back(
                                dump_lines::freadFail(filePath, fault.error, report.delivered));
                    }
                    if (report.delivered == 0) {
                        lines.push_back(dump_lines::freadNothing());
                        lines.push_back(dump_lines::encodeNothing());
                    }
                }
                std::string problem = compare(expected, r.text, lines, takeLogLines());
                if (!consistent) problem += " a result that is not the text's length";
                return problem;
            }};
}

Case deleteCase(const char* name) {
    const DumpCall<int> c = deleteCall(name);
    const std::string filePath = dumpDir() + "/" + name;
    return {c.name, c.make,
            [take = c.take, name, filePath](const Fault& fault, const Report& report) {
                const int result = take();
                const bool failed =
                        report.hit && (fault.call == Call::kUnlink || fault.call == Call::kRmdir);
                const Lines lines = {failed ? dump_lines::removeFail(filePath, fault.error)
                                            : dump_lines::removed(filePath)};
                std::string problem = compare("", "", lines, takeLogLines());
                if (result != 1) problem += " result " + std::to_string(result);
                if (exists(dumpDir() + name) != failed) {
                    problem += failed ? " removed it all the same" : " left it";
                }
                return problem;
            },
            name};
}

// What the dump directory holds but |removed|: nothing else may go.
std::string untouchedBut(const std::string& removed, Fillers fillers) {
    std::string problem;
    for (const std::string& name : plantedNames(fillers)) {
        if (name != removed && !exists(dumpDir() + name)) problem += " removed " + name;
    }
    return problem;
}

class FileSystemFailure : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(getenv("QUORVEL_DUMP_DIR_IS_SCRATCH"))
                << "run through tests/support/dump-sandbox.sh";
        plant(Fillers::kWithout);
    }
};

TEST_F(FileSystemFailure, EveryDumpExportGivesTheResultAndLinesOfEachFailure) {
    // A directory of several reads is listed with its reads failing: with every other call
    // failing, its many entries would only repeat the few's paths.
    plant(Fillers::kWith);
    Case severalReads = listingCase(Fillers::kWith);
    severalReads.only = Call::kGetdents;
    plant(Fillers::kWithout);
    const std::vector<Case> cases = {
            listingCase(Fillers::kWithout),
            readCase(kName, dumpContent().size() + 100, dumpContent()),
            readCase("zero", (1 << 20) + 1, std::string((1 << 20) + 1, '\0')),
            deleteCase(kName),
            deleteCase(kEmptyDir),
            severalReads,
    };
    // Runs |c| with the |n|th call of |fault.call| failing, or with none when |n| is 0. After
    // a call that hung, none is made: each would wait as long again.
    bool hung = false;
    const auto attempt = [&hung](const Case& c, const Fault& fault, size_t n, Report* report) {
        *report = Report{};
        if (hung) return;
        plant(c.fillers);
        const Attempt a = attemptInChild(
                [&](char* shared) {
                    takeLogLines();
                    failing_file_system::arm(fault, n);
                    c.call();
                    Report made;
                    failing_file_system::disarm(&made);
                    std::string problem = c.check(fault, made);
                    if (made.descriptorWithoutCloexec) {
                        problem += " opened a descriptor without close-on-exec";
                    }
                    problem += untouchedBut(c.removes, c.fillers);
                    memcpy(shared, &made, sizeof(made));
                    return problem;
                },
                sizeof(Report));
        memcpy(report, a.shared.data(), sizeof(*report));
        const std::string label =
                c.name + ", " +
                (n == 0 ? "nothing failing" : describe(fault) + " at call " + std::to_string(n));
        EXPECT_FALSE(a.crashed) << label
                                << (a.hung ? ": hung, and was ended after " +
                                                     std::to_string(kHangSeconds) +
                                                     " s; no call is attempted after it"
                                           : ": crashed");
        hung = a.hung;
        EXPECT_EQ("", a.problem) << label;
        EXPECT_EQ(n != 0, a.crashed || report->hit) << label << ": the call never came";
    };

    std::vector<bool> met(std::size(kFaults), false);
    std::vector<bool> made(failing_file_system::kCalls, false);
    for (const Case& c : cases) {
        if (hung) return;
        // The calls that the export makes when nothing fails: until the chosen one, an
        // attempt makes the same, so these are all there are to fail.
        Report clean;
        attempt(c, kFaults[0], 0, &clean);
        if (c.fillers == Fillers::kWith) {
            // Two batches and the end at least, so that a failed later read is tried too.
            EXPECT_LE(3u, clean.calls[static_cast<int>(Call::kGetdents)])
                    << "the directory's records fit one read: plant longer or more names";
        }
        std::string line = c.name + ", calls failed:";
        for (int call = 0; call < failing_file_system::kCalls; ++call) {
            if (clean.calls[call] == 0 || (c.only && *c.only != static_cast<Call>(call))) continue;
            made[call] = true;
            size_t failures = 0;
            for (size_t row = 0; row < std::size(kFaults); ++row) {
                if (static_cast<int>(kFaults[row].call) != call) continue;
                met[row] = true;
                for (size_t n = 1; n <= clean.calls[call]; ++n, ++failures) {
                    Report report;
                    attempt(c, kFaults[row], n, &report);
                }
            }
            line += (line.back() == ':' ? " " : ", ") +
                    std::string(failing_file_system::nameOf(static_cast<Call>(call))) + " " +
                    std::to_string(failures);
        }
        printf("%s\n", line.c_str());
    }
    if (hung) return;
    // Every row reached the library, on this ABI's names of the calls; and every call that
    // the library makes has rows.
    for (size_t row = 0; row < std::size(kFaults); ++row) {
        EXPECT_TRUE(met[row]) << describe(kFaults[row]) << ": no export met it";
    }
    for (int call = 0; call < failing_file_system::kCalls; ++call) {
        const bool hasRows =
                std::any_of(std::begin(kFaults), std::end(kFaults),
                            [call](const Fault& f) { return static_cast<int>(f.call) == call; });
        EXPECT_TRUE(hasRows || !made[call]) << failing_file_system::nameOf(static_cast<Call>(call))
                                            << ": the library calls it, and no row fails it";
    }
}

}  // namespace
}  // namespace android
