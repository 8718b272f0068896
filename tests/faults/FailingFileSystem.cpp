// SPDX-License-Identifier: Apache-2.0
#include "FailingFileSystem.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/types.h>

namespace failing_file_system {
namespace {

// Plain thread-local values: their storage is static and needs no allocation.
thread_local bool tArmed = false;
thread_local Fault tFault;
thread_local size_t tFailAt = 0;
thread_local Report tReport;

// Whether this call of |call|, given |path| (or null), is the one to fail.
bool failThisOne(Call call, const char* path) {
    if (!tArmed) return false;
    const size_t seen = ++tReport.calls[static_cast<int>(call)];
    if (tReport.hit || call != tFault.call || seen != tFailAt) return false;
    tReport.hit = true;
    if (path != nullptr) strncpy(tReport.path, path, sizeof(tReport.path) - 1);
    return true;
}

// The result of a read that was not given the fault.
ssize_t delivered(ssize_t n) {
    if (tArmed && !tReport.hit && n > 0) tReport.delivered += static_cast<size_t>(n);
    return n;
}

// The result of an open: a descriptor must not outlive an exec() in another thread.
int opened(int fd) {
    if (tArmed && fd >= 0 && (fcntl(fd, F_GETFD) & FD_CLOEXEC) == 0) {
        tReport.descriptorWithoutCloexec = true;
    }
    return fd;
}

// The definition that this executable's interposes, in the C library or a sanitizer.
template <typename Function>
Function next(const char* symbol) {
    // RTLD_NEXT is glibc's ((void *) -1l), which clang-tidy 13 reports where it is used.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, symbol));
}

int fail() {
    errno = tFault.error;
    return -1;
}

bool needsMode(int flags) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

using OpenFunction = int (*)(const char*, int, ...);
using OpenAtFunction = int (*)(int, const char*, int, ...);

int openWith(const char* symbol, const char* path, int flags, mode_t mode) {
    if (failThisOne(Call::kOpen, path)) return fail();
    return opened(next<OpenFunction>(symbol)(path, flags, mode));
}

int openAtWith(const char* symbol, int dirFd, const char* path, int flags, mode_t mode) {
    if (failThisOne(Call::kOpenAt, path)) return fail();
    return opened(next<OpenAtFunction>(symbol)(dirFd, path, flags, mode));
}

int fstatWith(const char* symbol, int fd, void* status) {
    if (failThisOne(Call::kFstat, nullptr)) return fail();
    return next<int (*)(int, void*)>(symbol)(fd, status);
}

int fstatAtWith(const char* symbol, int dirFd, const char* name, void* status, int flags) {
    if (failThisOne(Call::kFstatAt, name)) return fail();
    return next<int (*)(int, const char*, void*, int)>(symbol)(dirFd, name, status, flags);
}

template <typename Offset>
Offset lseekWith(const char* symbol, int fd, Offset offset, int whence) {
    if (failThisOne(Call::kLseek, nullptr)) return fail();
    return next<Offset (*)(int, Offset, int)>(symbol)(fd, offset, whence);
}

// A read of |size| bytes that |read| makes, unless it is the one to fail. Then it reads
// nothing and fails, or reads nothing as at the end, or reads less than asked for.
template <typename Read>
ssize_t readWith(Call call, size_t size, Read read) {
    if (failThisOne(call, nullptr)) {
        switch (tFault.kind) {
            case Fault::Kind::kError:
                return fail();
            case Fault::Kind::kEnd:
                return 0;
            case Fault::Kind::kShort:
                return read(size > 1 ? size / 2 : size);
        }
    }
    return delivered(read(size));
}

template <typename Offset>
ssize_t preadWith(const char* symbol, int fd, void* bytes, size_t size, Offset offset) {
    const auto real = next<ssize_t (*)(int, void*, size_t, Offset)>(symbol);
    return readWith(Call::kPread, size, [&](size_t n) { return real(fd, bytes, n, offset); });
}

// A close that fails has closed the descriptor all the same, as Linux does.
template <typename Closed, typename Close>
int closeWith(const char* symbol, Closed closed) {
    const auto real = next<Close>(symbol);
    if (!failThisOne(Call::kClose, nullptr)) return real(closed);
    real(closed);
    return fail();
}

int pathCallWith(const char* symbol, Call call, const char* path) {
    if (failThisOne(call, path)) return fail();
    return next<int (*)(const char*)>(symbol)(path);
}

}  // namespace

const char* nameOf(Call call) {
    static const char* const kNames[kCalls] = {
            "open", "openat", "fstat",  "fstatat",  "getdents", "lseek",  "pread",
            "read", "close",  "unlink", "unlinkat", "rmdir",    "remove",
    };
    return kNames[static_cast<int>(call)];
}

void arm(const Fault& fault, size_t n) {
    tFault = fault;
    tFailAt = n;
    memset(&tReport, 0, sizeof(tReport));
    tArmed = true;
}

void disarm(Report* report) {
    tArmed = false;
    *report = tReport;
}

}  // namespace failing_file_system

// The interposing definitions, under the C library's names. Each is declared under a name
// of its own with the symbol as its assembler name, so that no declaration in a system
// header, with whatever file offset and time sizes, stands in the way.
namespace injected = failing_file_system;
using injected::Call;

#define QUORVEL_MODE(flags)                                 \
    mode_t mode = 0;                                        \
    if (injected::needsMode(flags)) {                       \
        va_list arguments;                                  \
        va_start(arguments, flags);                         \
        mode = static_cast<mode_t>(va_arg(arguments, int)); \
        va_end(arguments);                                  \
    }

extern "C" {

int interposedOpen(const char* path, int flags, ...) __asm__("open");
int interposedOpen(const char* path, int flags, ...) {
    QUORVEL_MODE(flags);
    return injected::openWith("open", path, flags, mode);
}
int interposedOpen64(const char* path, int flags, ...) __asm__("open64");
int interposedOpen64(const char* path, int flags, ...) {
    QUORVEL_MODE(flags);
    return injected::openWith("open64", path, flags, mode);
}
int interposedOpenAt(int dirFd, const char* path, int flags, ...) __asm__("openat");
int interposedOpenAt(int dirFd, const char* path, int flags, ...) {
    QUORVEL_MODE(flags);
    return injected::openAtWith("openat", dirFd, path, flags, mode);
}
int interposedOpenAt64(int dirFd, const char* path, int flags, ...) __asm__("openat64");
int interposedOpenAt64(int dirFd, const char* path, int flags, ...) {
    QUORVEL_MODE(flags);
    return injected::openAtWith("openat64", dirFd, path, flags, mode);
}

int interposedFstat(int fd, void* status) __asm__("fstat");
int interposedFstat(int fd, void* status) {
    return injected::fstatWith("fstat", fd, status);
}
int interposedFstat64(int fd, void* status) __asm__("fstat64");
int interposedFstat64(int fd, void* status) {
    return injected::fstatWith("fstat64", fd, status);
}
int interposedFstatTime64(int fd, void* status) __asm__("__fstat64_time64");
int interposedFstatTime64(int fd, void* status) {
    return injected::fstatWith("__fstat64_time64", fd, status);
}
int interposedFstatAt(int dirFd, const char* name, void* status, int flags) __asm__("fstatat");
int interposedFstatAt(int dirFd, const char* name, void* status, int flags) {
    return injected::fstatAtWith("fstatat", dirFd, name, status, flags);
}
int interposedFstatAt64(int dirFd, const char* name, void* status, int flags) __asm__("fstatat64");
int interposedFstatAt64(int dirFd, const char* name, void* status, int flags) {
    return injected::fstatAtWith("fstatat64", dirFd, name, status, flags);
}
int interposedFstatAtTime64(int dirFd, const char* name, void* status,
                            int flags) __asm__("__fstatat64_time64");
int interposedFstatAtTime64(int dirFd, const char* name, void* status, int flags) {
    return injected::fstatAtWith("__fstatat64_time64", dirFd, name, status, flags);
}

// The C library's signatures, long and long long as it declares them.
using CLong = long;           // NOLINT(google-runtime-int): the C library's type
using CLongLong = long long;  // NOLINT(google-runtime-int): the C library's type

// The directory's reads: the library makes the getdents64 system call itself. Every other
// system call goes through as it came, with the six arguments that any of them takes.
// Uninstrumented: on i686 AddressSanitizer's own start-up makes its system calls through
// syscall(), before its shadow memory exists, so this path may touch nothing that the
// sanitizer checks until it knows the call is a directory read.
CLong interposedSyscall(CLong number, ...) __asm__("syscall");
__attribute__((no_sanitize("address", "undefined"))) CLong interposedSyscall(CLong number, ...) {
    va_list arguments;
    va_start(arguments, number);
    CLong a[6];
    for (CLong& argument : a) argument = va_arg(arguments, CLong);
    va_end(arguments);
    if (number == SYS_getdents64 && injected::failThisOne(Call::kGetdents, nullptr)) {
        return injected::fail();
    }
    static const auto real = failing_file_system::next<CLong (*)(CLong, ...)>("syscall");
    return real(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}

// lseek's off_t is a long on every ABI of the C library; lseek64's is 64 bits.
CLong interposedLseek(int fd, CLong offset, int whence) __asm__("lseek");
CLong interposedLseek(int fd, CLong offset, int whence) {
    return injected::lseekWith<CLong>("lseek", fd, offset, whence);
}
CLongLong interposedLseek64(int fd, CLongLong offset, int whence) __asm__("lseek64");
CLongLong interposedLseek64(int fd, CLongLong offset, int whence) {
    return injected::lseekWith<CLongLong>("lseek64", fd, offset, whence);
}

ssize_t interposedPread(int fd, void* bytes, size_t size, CLong offset) __asm__("pread");
ssize_t interposedPread(int fd, void* bytes, size_t size, CLong offset) {
    return injected::preadWith<CLong>("pread", fd, bytes, size, offset);
}
ssize_t interposedPread64(int fd, void* bytes, size_t size, CLongLong offset) __asm__("pread64");
ssize_t interposedPread64(int fd, void* bytes, size_t size, CLongLong offset) {
    return injected::preadWith<CLongLong>("pread64", fd, bytes, size, offset);
}

ssize_t interposedRead(int fd, void* bytes, size_t size) __asm__("read");
ssize_t interposedRead(int fd, void* bytes, size_t size) {
    static const auto real = injected::next<ssize_t (*)(int, void*, size_t)>("read");
    return injected::readWith(Call::kRead, size, [&](size_t n) { return real(fd, bytes, n); });
}

int interposedClose(int fd) __asm__("close");
int interposedClose(int fd) {
    return injected::closeWith<int, int (*)(int)>("close", fd);
}
int interposedClosedir(void* dir) __asm__("closedir");
int interposedClosedir(void* dir) {
    return injected::closeWith<void*, int (*)(void*)>("closedir", dir);
}

int interposedUnlink(const char* path) __asm__("unlink");
int interposedUnlink(const char* path) {
    return injected::pathCallWith("unlink", Call::kUnlink, path);
}
int interposedRmdir(const char* path) __asm__("rmdir");
int interposedRmdir(const char* path) {
    return injected::pathCallWith("rmdir", Call::kRmdir, path);
}
int interposedRemove(const char* path) __asm__("remove");
int interposedRemove(const char* path) {
    return injected::pathCallWith("remove", Call::kRemove, path);
}
int interposedUnlinkAt(int dirFd, const char* path, int flags) __asm__("unlinkat");
int interposedUnlinkAt(int dirFd, const char* path, int flags) {
    if (injected::failThisOne(Call::kUnlinkAt, path)) return injected::fail();
    return injected::next<int (*)(int, const char*, int)>("unlinkat")(dirFd, path, flags);
}

}  // extern "C"
