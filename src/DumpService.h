/*
 * The dump-file service's core: the listing, the chunked read and the deletion, on a
 * directory that it is handed. The exports bind it to the audio HAL's dump directory;
 * tests hand it a scratch directory of their own.
 *
 * Every file operation works relative to the directory's descriptor, with the bare entry
 * name, so that no failure in composing a path can send an operation to another file. The
 * directory's path appears only in log lines.
 */

#pragma once

#include <utils/String8.h>

namespace android {
namespace dump {

class Directory {
  public:
    // Works in the directory open as |fd| (any mode, O_PATH included), which stays the
    // caller's. |path| names it in log lines and ends in "/".
    Directory(int fd, const char* path) : mPath(path), mFd(fd), mOwned(false) {}
    // Opens |path|, which ends in "/", when an operation first needs it; closes it again.
    explicit Directory(const char* path) : mPath(path), mFd(-1), mOwned(true) {}
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;
    ~Directory();

    // The descriptor, or -1 with errno set when the directory cannot be opened.
    int fd();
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
