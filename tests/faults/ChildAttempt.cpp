// SPDX-License-Identifier: Apache-2.0
#include "ChildAttempt.h"

#include <dirent.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "support/DumpTestFiles.h"

// LeakSanitizer's check on demand, present under AddressSanitizer only.
// The sanitizer's own name.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));

namespace android {

const std::string& elsewhere() {
    static const std::string path = "/data/elsewhere/";
    return path;
}

namespace {

constexpr char kDecoy[] = "a file outside the dump directory";
std::string gDecoyName;

std::string readFile(const std::string& path) {
    std::string content;
    FILE* file = fopen(path.c_str(), "rbe");
    if (file == nullptr) return "(missing)";
    for (int c; (c = fgetc(file)) != EOF;) content += static_cast<char>(c);
    if (fclose(file) != 0) return "(unreadable)";
    return content;
}

size_t openDescriptors() {
    size_t count = 0;
    DIR* dir = opendir("/proc/self/fd");
    while (dir != nullptr && readdir(dir) != nullptr) ++count;
    if (dir != nullptr) closedir(dir);
    return count;
}

}  // namespace

bool plantDecoys(const std::string& name) {
    if (mkdir(elsewhere().c_str(), 0755) != 0 && errno != EEXIST) return false;
    if (chdir(elsewhere().c_str()) != 0) return false;
    gDecoyName = name;
    for (const std::string& path : {elsewhere() + name, "/" + name}) {
        FILE* file = fopen(path.c_str(), "wbe");
        if (file == nullptr) return false;
        const size_t size = sizeof(kDecoy) - 1;
        const bool written = fwrite(kDecoy, 1, size, file) == size;
        if (fclose(file) != 0 || !written) return false;
    }
    return true;
}

Attempt attemptInChild(const std::function<std::string(char* shared)>& call, size_t sharedSize) {
    // The problem's text and the child's mark that it finished, then the caller's bytes.
    constexpr size_t kProblemSize = 4096;
    constexpr char kFinished = 1;
    const size_t size = kProblemSize + sharedSize;
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    // MAP_FAILED is glibc's ((void *) -1), which clang-tidy 13 reports where it is used.
    if (memory == MAP_FAILED) abort();  // NOLINT(performance-no-int-to-ptr)
    memset(memory, 0, size);
    char* problemText = static_cast<char*>(memory);
    char* shared = problemText + kProblemSize;

    if (fflush(nullptr) != 0) abort();
    const pid_t child = fork();
    if (child == 0) {
        // A call that hangs fails as one that crashed, in seconds, not by the runner's timeout.
        alarm(kHangSeconds);
        // Creating or removing anything in these directories is a fault, and so is
        // opening a decoy. (Other entries there are the system's, which something outside
        // the test may open meanwhile.)
        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        std::map<int, std::string> watched;
        for (const std::string& dir : {elsewhere(), std::string("/")}) {
            watched[inotify_add_watch(watch, dir.c_str(), IN_CREATE | IN_DELETE | IN_MOVE)] = dir;
            watched[inotify_add_watch(watch, (dir + gDecoyName).c_str(),
                                      IN_OPEN | IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF |
                                              IN_MOVE_SELF)] = dir + gDecoyName;
        }
        const size_t descriptors = openDescriptors();
        std::string problem = call(shared);
        alignas(inotify_event) char events[4096];
        const ssize_t length = read(watch, events, sizeof(events));
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            problem += " touched " + watched[event->wd] + (event->len != 0 ? event->name : "");
            at += sizeof(inotify_event) + event->len;
        }
        if (openDescriptors() != descriptors) problem += " left a descriptor open";
        if (readFile(elsewhere() + gDecoyName) != kDecoy || readFile("/" + gDecoyName) != kDecoy) {
            problem += " changed a file outside";
        }
        if (__lsan_do_recoverable_leak_check != nullptr && __lsan_do_recoverable_leak_check()) {
            problem += " leaked (see the report above)";
        }
        strncpy(problemText, problem.c_str(), kProblemSize - 2);
        // The child got to its end with its output flushed: it says so in the page's last
        // byte and ends by SIGKILL, not exit(), which an emulator takes a large part of a
        // second over in a process with a sanitizer's mappings.
        problemText[kProblemSize - 1] = fflush(nullptr) == 0 ? kFinished : 0;
        kill(getpid(), SIGKILL);
        _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    Attempt a;
    a.crashed = problemText[kProblemSize - 1] != kFinished;
    a.hung = a.crashed && WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM;
    a.problem = problemText;
    a.shared.assign(shared, shared + sharedSize);
    munmap(memory, size);
    return a;
}

}  // namespace android
