// The audio HAL dump-file service's exports, bound to the fixed dump directory, and the
// command keys that name its three requests. The work is done in the core (DumpService.h).

#include <quorvel_vendor.h>

#include "dump/DumpService.h"

namespace android {
namespace {

// Written by the audio HAL; ends in "/" already.
constexpr char kDumpDir[] = "/data/vendor/audiohal/audio_dump/";

// The keys of the tool's requests for the list, a file's content and a deletion. Only
// loading and unloading the library touch them: they are constructed in this order and
// destroyed in the reverse one.
const String8 kDumpFileListKey("ZEP_GET_AUDIO_DUMP_FILE_LIST");
const String8 kDumpFileContentKey("ZEP_GET_AUDIO_DUMP_FILE_CONTENT");
const String8 kDumpFileDeleteKey("ZEP_DEL_AUDIO_DUMP_FILE");

}  // namespace

String8 getAudioHalDumpFileList() {
    dump::Directory dir(kDumpDir);
    return dump::listEntries(dir);
}

unsigned long readAudioHalDumpFileContent(char* fileName, unsigned char** outData,
                                          unsigned long offset, unsigned long readSize) {
    dump::Directory dir(kDumpDir);
    return dump::readEntry(dir, fileName, outData, offset, readSize);
}

int delAudioHalDumpFile(const char* fileName) {
    dump::Directory dir(kDumpDir);
    dump::deleteEntry(dir, fileName);
    return 1;
}

}  // namespace android
