// SPDX-License-Identifier: Apache-2.0
// Fails one chosen file-system call. Linking FailingFileSystem.cpp into a test defines the C
// library's file-system calls in the executable, which interposes them for every library
// that it loads, and forwards them to what lies underneath (the C library, or a sanitizer's
// interceptors). Every name that the C library gives a call is defined: the 64-bit file
// offset and 64-bit time variants of 32-bit ABIs too.

#pragma once

#include <stddef.h>
#include <stdint.h>

namespace failing_file_system {

// The calls, each with every name it has.
enum class Call : uint8_t {
    kOpen,      // open, open64
    kOpenAt,    // openat, openat64
    kFstat,     // fstat and its variants
    kFstatAt,   // fstatat and its variants
    kGetdents,  // syscall(SYS_getdents64): a read of a directory's records
    kLseek,     // lseek, lseek64
    kPread,     // pread, pread64
    kRead,      // read
    kClose,     // close, closedir: the descriptor is closed, and then the error reported
    kUnlink,    // unlink
    kUnlinkAt,  // unlinkat
    kRmdir,     // rmdir
    kRemove,    // remove
};
constexpr int kCalls = static_cast<int>(Call::kRemove) + 1;
const char* nameOf(Call call);

// What the chosen call does instead of its work.
struct Fault {
    enum class Kind : uint8_t {
        kError,  // fails with |error|
        kShort,  // read, pread: reads half of what was asked for
        kEnd,    // read, pread: reads nothing, as at the end of the file
    };
    Call call;
    Kind kind;
    int error;
};

// What happened while armed.
struct Report {
    bool hit;                       // the chosen call came
    char path[4096];                // the path or name that it was given, if any
    size_t delivered;               // the bytes that read and pread gave before it
    size_t calls[kCalls];           // how often each call was made
    bool descriptorWithoutCloexec;  // one was opened without close-on-exec
};

// From now on, counts this thread's calls and gives the |n|th call of |fault.call| (1 for the
// first) the fault; with |n| 0, none.
void arm(const Fault& fault, size_t n);

// Stops counting, and tells what happened.
void disarm(Report* report);

}  // namespace failing_file_system
