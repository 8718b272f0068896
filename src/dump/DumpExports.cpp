// SPDX-License-Identifier: Apache-2.0
// The audio HAL dump-file service's exports, bound to the fixed dump directory, and the
// command keys that name its three requests. The work is done in the core (DumpService.h).

#include <quorvel_vendor.h>

#include "dump/DumpService.h"

namespace android {
namespace {

// Written by the audio HAL; its path ends in "/" already.
constexpr dump::Directory kDumpDir("/data/vendor/audiohal/audio_dump/");

// The keys of the tool's requests for the list, a file's content and a deletion. No code
// reads them, and they are not exported, yet they stay: building them at load, in this
// order, and destroying them at unload, in the reverse one, is part of the library's
// contract, which tests/dump/CommandKeysTest.cpp checks by loading and unloading the library.
// Their construction at load is therefore wanted, whatever it may throw (cert-err58-cpp).
const String8 kDumpFileListKey("ZEP_GET_AUDIO_DUMP_FILE_LIST");        // NOLINT(cert-err58-cpp)
const String8 kDumpFileContentKey("ZEP_GET_AUDIO_DUMP_FILE_CONTENT");  // NOLINT(cert-err58-cpp)
const String8 kDumpFileDeleteKey("ZEP_DEL_AUDIO_DUMP_FILE");           // NOLINT(cert-err58-cpp)

}  // namespace

String8 getAudioHalDumpFileList() {
    return dump::listEntries(kDumpDir);
}

// The export's signature, unsigned long as its mangled name has it.
quorvel::Size readAudioHalDumpFileContent(char* fileName, unsigned char** outData,
                                          quorvel::Size offset, quorvel::Size readSize) {
    return dump::readEntry(kDumpDir, fileName, outData, offset, readSize);
}

int delAudioHalDumpFile(const char* fileName) {
    dump::deleteEntry(kDumpDir, fileName);
    return 1;
}

}  // namespace android
