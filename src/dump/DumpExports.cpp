// The audio HAL dump-file service's exports, bound to the fixed dump directory, and the
// command keys that name its three requests. The work is done in the core (DumpService.h).

#include <quorvel_vendor.h>

#include "dump/DumpService.h"

namespace android {
namespace {

// Written by the audio HAL; its path ends in "/" already.
constexpr dump::Directory kDumpDir("/data/vendor/audiohal/audio_dump/");

// The keys of the tool's requests for the list, a file's content and a deletion. Only
// loading and unloading the library touch them: they are constructed in this order and
// destroyed in the reverse one.
const String8 kDumpFileListKey("ZEP_GET_AUDIO_DUMP_FILE_LIST");
const String8 kDumpFileContentKey("ZEP_GET_AUDIO_DUMP_FILE_CONTENT");
const String8 kDumpFileDeleteKey("ZEP_DEL_AUDIO_DUMP_FILE");

}  // namespace

String8 getAudioHalDumpFileList() {
    return dump::listEntries(kDumpDir);
}

unsigned long readAudioHalDumpFileContent(char* fileName, unsigned char** outData,
                                          unsigned long offset, unsigned long readSize) {
    return dump::readEntry(kDumpDir, fileName, outData, offset, readSize);
}

int delAudioHalDumpFile(const char* fileName) {
    dump::deleteEntry(kDumpDir, fileName);
    return 1;
}

}  // namespace android
