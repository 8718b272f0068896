// SPDX-License-Identifier: Apache-2.0
// The deletion: a file, or an empty directory, and the line that tells whether it went.

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "ScratchDirectory.h"
#include "support/DumpLogLines.h"

namespace android {
namespace {

// Runs deleteEntry over a table of entries in one scratch directory, checking after each call both
// whether the path still exists and the single log line it left.
TEST_F(DumpCore, DeletesFilesAndEmptyDirectoriesOnly) {
    writeFile(path("a.pcm"), "x");
    ASSERT_EQ(0, mkdir(path("empty").c_str(), 0755));
    ASSERT_EQ(0, mkdir(path("full").c_str(), 0755));
    writeFile(path("full/f"), "x");
    ASSERT_EQ(0, symlink("a.pcm", path("link").c_str()));
    struct Case {
        const char* name;
        // Whether the path is absent afterwards, not whether the deletion succeeded: "missing" is
        // gone, yet its line reports ENOENT.
        bool gone;
        std::string line;
    };
    // The order matters: "link" goes before its target, so the removed line for "a.pcm" also
    // proves that deleting the link left the file in place.
    const Case cases[] = {
            {"link", true, dump_lines::removed(deletionPath("link"))},
            {"a.pcm", true, dump_lines::removed(deletionPath("a.pcm"))},
            {"empty", true, dump_lines::removed(deletionPath("empty"))},
            {"full", false, dump_lines::removeFail(deletionPath("full"), ENOTEMPTY)},
            {"missing", true, dump_lines::removeFail(deletionPath("missing"), ENOENT)},
    };
    for (const Case& c : cases) {
        deleteEntry(c.name);
        EXPECT_EQ(!c.gone, exists(path(c.name))) << c.name;
        EXPECT_EQ(Lines{c.line}, takeLogLines()) << c.name;
    }
}

}  // namespace
}  // namespace android
