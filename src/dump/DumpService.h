/*
 * The dump-file service's core: the listing, the chunked read and the deletion, on a
 * directory that it is handed. The exports bind it to the audio HAL's dump directory;
 * tests hand it a scratch directory of their own.
 *
 * Every file operation names its entry relative to the directory, by its descriptor or by a
 * path composed in full or not at all, so that no failure in composing a path can send an
 * operation to another file.
 */

#pragma once

#include <utils/String8.h>

namespace android {
namespace dump {

class Directory {
  public:
    // Works relative to the directory open as |fd| (any mode, O_PATH included), which stays
    // the caller's. |path| names it in log lines and ends in "/".
    Directory(int fd, const char* path) : mPath(path), mFd(fd), mOwned(false) {}
    // Works in the directory at |path|, which ends in "/", as the exports do. A read or a
    // deletion resolves the entry's path once, as a plain open would, composed in a buffer
    // that either holds all of it or fails the call; the listing opens the directory and
    // works relative to it.
    explicit Directory(const char* path) : mPath(path), mFd(-1), mOwned(true) {}
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;
    ~Directory();

    // The directory's descriptor, or -1 with errno set when it cannot be opened.
    int fd();
    // openat() and remove() of the entry |name|; -1 with errno set on failure.
    int openEntry(const char* name, int flags);
    int removeEntry(const char* name);
    const char* path() const { return mPath; }

  private:
    const char* mPath;
    int mFd;
    bool mOwned;
    bool mOpened = false;
    int mOpenError = 0;
};

// getAudioHalDumpFileList() on |dir|.
String8 listEntries(Directory& dir);

// readAudioHalDumpFileContent() on |dir|.
unsigned long readEntry(Directory& dir, const char* fileName, unsigned char** outData,
                        unsigned long offset, unsigned long readSize);

// delAudioHalDumpFile() on |dir|, without its result, which is always 1.
void deleteEntry(Directory& dir, const char* fileName);

}  // namespace dump
}  // namespace android
