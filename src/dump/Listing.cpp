// SPDX-License-Identifier: Apache-2.0
#include <inttypes.h>
#include <log/log.h>
#include <stdint.h>
#include <stdio.h>

#include "dump/DirectoryScan.h"
#include "dump/DumpService.h"
#include "dump/EntryPath.h"
#include "dump/GrowableArray.h"

namespace android {
namespace dump {

String8 listEntries(const Directory& dir) {
    static constexpr char kName[] = "getAudioHalDumpFileList";
    DirectoryScan entries;
    if (!entries.scan(dir.path())) return String8("");

    Text list;
    for (size_t i = 0; i < entries.size(); ++i) {
        const char* name = entries[i];
        int64_t size = 0;
        const int retStat = entries.sizeOf(name, &size);
        if (retStat < 0) {
            const EntryPath filePath(dir, "", name);
            if (filePath) {
                ALOGE("%s(), stat() error!, retStat = %d, filePath = %s, fileName = %s", kName,
                      retStat, filePath.c_str(), name);
            }
            continue;
        }
        // Room for every int64_t, its sign included. snprintf() rather than std::to_chars(),
        // whose table of digit pairs the C++ library gives default visibility: a build
        // without the version script would export it.
        char digits[21];
        const int length = snprintf(digits, sizeof(digits), "%" PRId64, size);
        // Any piece lost would tear the list: the empty text is the failure result.
        if (length <= 0 || static_cast<size_t>(length) >= sizeof(digits) ||
            (list.size() != 0 && !list.append(",", 1)) || !appendText(list, name) ||
            !list.append(",", 1) || !list.append(digits, static_cast<size_t>(length))) {
            return String8("");
        }
    }
    if (list.size() == 0) return String8("");
    // One construction, whatever the platform's String8 does on appends. A failed one gives
    // the empty text, but check: anything shorter would be a torn list.
    String8 text(list.data(), list.size());
    if (text.length() != list.size()) return String8("");
    return text;
}

}  // namespace dump
}  // namespace android
