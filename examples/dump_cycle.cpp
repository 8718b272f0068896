// SPDX-License-Identifier: Apache-2.0
// A vendor component's view of libquorvel_vendor: the whole cycle that the host-side tool
// drives through it. It plays the audio HAL too, writing two sample dumps first, so it
// must run where /data/vendor/audiohal/audio_dump/ may be written: on a device as root,
// or on a host in tests/support/dump-sandbox.sh.

#include <quorvel_vendor.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

const char kDumpDir[] = "/data/vendor/audiohal/audio_dump/";

bool writeSample(const char* name, const std::vector<unsigned char>& bytes) {
    const std::string path = std::string(kDumpDir) + name;
    FILE* file = fopen(path.c_str(), "wbe");
    if (file == nullptr) return false;
    const bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && written;
}

// One second of a 440 Hz tone, 16-bit mono at 48 kHz, as the HAL might dump it.
std::vector<unsigned char> tone() {
    std::vector<unsigned char> pcm;
    for (int i = 0; i < 48000; ++i) {
        const auto sample = static_cast<int16_t>(12000 * sin(2 * M_PI * 440 * i / 48000.0));
        pcm.push_back(static_cast<unsigned char>(sample & 0xff));
        pcm.push_back(static_cast<unsigned char>((sample >> 8) & 0xff));
    }
    return pcm;
}

// Fetches |name| chunk by chunk, as the tool does, decoding each chunk's text back to bytes.
std::vector<unsigned char> fetch(const char* name, size_t chunkSize) {
    std::vector<unsigned char> bytes;
    int chunks = 0;
    for (;;) {
        unsigned char* text = nullptr;
        const size_t length = android::readAudioHalDumpFileContent(const_cast<char*>(name), &text,
                                                                   bytes.size(), chunkSize);
        if (length == 0) {  // at the end: no text, no buffer
            printf("    the end of the dump: the library logs its last, empty read with the two "
                   "lines above\n    (its end-of-dump lines; like every log text, they never "
                   "change)\n");
            break;
        }
        // base64Decode() stores through an unsigned long*, the library's type.
        android::quorvel::Size decoded = 0;
        unsigned char* chunk = android::base64Decode(
                android::String8(reinterpret_cast<char*>(text), length), &decoded);
        if (chunks++ == 0) printf("    first chunk: %.24s... (%zu characters)\n", text, length);
        bytes.insert(bytes.end(), chunk, chunk + decoded);
        android::base64_cleanup(reinterpret_cast<char*>(chunk));
        android::base64_cleanup(reinterpret_cast<char*>(text));
    }
    printf("    %d chunk%s, %zu bytes\n", chunks, chunks == 1 ? "" : "s", bytes.size());
    return bytes;
}

}  // namespace

int main() {
    // The library's log lines (stderr here) then fall between the steps that caused them.
    // Should it fail, every line still comes out, only not in step with the log's.
    (void)setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::vector<unsigned char> samples[] = {
            tone(), {'h', 'e', 'l', 'l', 'o', ' ', 'h', 'a', 'l', '\n'}};
    const char* names[] = {"tone_440hz.pcm", "note.txt"};
    printf("The audio HAL writes two dumps into %s\n", kDumpDir);
    for (int i = 0; i < 2; ++i) {
        if (!writeSample(names[i], samples[i])) {
            (void)fprintf(stderr, "cannot write %s%s: run as root on a device, or in the sandbox\n",
                          kDumpDir, names[i]);
            return 1;
        }
    }

    printf("The tool asks for the list:\n    %s\n", android::getAudioHalDumpFileList().c_str());

    // The tool sends its chunk size as a record holding a decimal number.
    const android::String8 record =
            android::base64Encode(reinterpret_cast<const unsigned char*>("4096"), 4);
    const int chunkSize = android::Quorvel_GetDecodedData(record, 0, nullptr);
    printf("The tool's chunk size record %s reads as %d\n", record.c_str(), chunkSize);

    bool allSame = true;
    for (int i = 0; i < 2; ++i) {
        printf("The tool fetches %s:\n", names[i]);
        const bool same = fetch(names[i], static_cast<size_t>(chunkSize)) == samples[i];
        printf("    %s\n", same ? "identical to what the HAL wrote" : "DIFFERENT from the dump");
        allSame = allSame && same;
    }

    for (const char* name : names) {
        printf("The tool deletes %s: result %d\n", name, android::delAudioHalDumpFile(name));
    }
    printf("The list is now \"%s\"\n", android::getAudioHalDumpFileList().c_str());
    return allSame ? 0 : 1;
}
