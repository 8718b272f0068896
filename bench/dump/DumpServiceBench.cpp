// SPDX-License-Identifier: Apache-2.0
// The dump-file service beside the plain system calls it is made of, which are its floor.
// Runs in tests/support/dump-sandbox.sh, on a tmpfs, so the file system costs little and the
// library's own overhead shows.

#include <quorvel_vendor.h>

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <malloc.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr char kDumpDir[] = "/data/vendor/audiohal/audio_dump/";

void emptyDumpDir() {
    nftw(
            kDumpDir,
            [](const char* path, const struct stat*, int, struct FTW* ftw) {
                return ftw->level == 0 ? 0 : remove(path);
            },
            16, FTW_DEPTH | FTW_PHYS);
}

// Fills the dump directory with |count| small files named like the HAL's dumps.
void makeEntries(int count) {
    emptyDumpDir();
    for (int i = 0; i < count; ++i) {
        char name[64];
        const int length = snprintf(name, sizeof(name), "%saudio_dump_%06d.pcm", kDumpDir, i);
        if (length < 0 || static_cast<size_t>(length) >= sizeof(name)) abort();
        const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || write(fd, name, i % 97) < 0 || close(fd) != 0) abort();
    }
}

void BM_List(benchmark::State& state) {
    makeEntries(state.range(0));
    for ([[maybe_unused]] auto _ : state) {
        android::String8 list = android::getAudioHalDumpFileList();
        benchmark::DoNotOptimize(list.c_str());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

int byteOrder(const dirent** a, const dirent** b) {
    return strcmp((*a)->d_name, (*b)->d_name);
}

// The floor: scan in byte order, stat each entry relative to the directory's descriptor,
// release.
void BM_ListFloor(benchmark::State& state) {
    makeEntries(state.range(0));
    for ([[maybe_unused]] auto _ : state) {
        const int dir = open(kDumpDir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0) abort();
        dirent** entries = nullptr;
        const int count = scandir(kDumpDir, &entries, nullptr, byteOrder);
        for (int i = 0; i < count; ++i) {
            struct stat status;
            benchmark::DoNotOptimize(fstatat(dir, entries[i]->d_name, &status, 0));
            free(entries[i]);
        }
        free(static_cast<void*>(entries));
        close(dir);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

constexpr char kReadName[] = "capture.pcm";

void makeReadFile(size_t size = 4 << 20) {
    emptyDumpDir();
    std::vector<char> bytes(size);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 2654435761u >> 13);
    FILE* file = fopen((std::string(kDumpDir) + kReadName).c_str(), "wbe");
    if (file == nullptr || fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
        fclose(file) != 0) {
        abort();
    }
}

void BM_ReadChunk(benchmark::State& state) {
    makeReadFile();
    const size_t size = static_cast<size_t>(state.range(0));
    for ([[maybe_unused]] auto _ : state) {
        unsigned char* text = nullptr;
        benchmark::DoNotOptimize(android::readAudioHalDumpFileContent(const_cast<char*>(kReadName),
                                                                      &text, size, size));
        android::base64_cleanup(reinterpret_cast<char*>(text));
    }
    state.SetBytesProcessed(state.iterations() * size);
}

// The floor: open, seek, read, close and encode the same range into buffers made once.
void BM_ReadChunkFloor(benchmark::State& state) {
    makeReadFile();
    const size_t size = static_cast<size_t>(state.range(0));
    const std::string path = std::string(kDumpDir) + kReadName;
    std::vector<unsigned char> bytes(size);
    std::vector<char> text(android::Base64_OutputSize(true, size) + 1);
    for ([[maybe_unused]] auto _ : state) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || lseek(fd, static_cast<off_t>(size), SEEK_SET) < 0) abort();
        const ssize_t n = read(fd, bytes.data(), size);
        close(fd);
        benchmark::DoNotOptimize(android::Base64_Encode(bytes.data(), text.data(), n));
    }
    state.SetBytesProcessed(state.iterations() * size);
}

// The high-water mark of this process's resident memory, in bytes, from /proc/self/status.
int64_t residentBytes(const char* field) {
    FILE* status = fopen("/proc/self/status", "re");
    if (status == nullptr) abort();
    char line[256];
    int64_t kib = -1;
    const size_t fieldLength = strlen(field);
    while (fgets(line, sizeof(line), status) != nullptr) {
        if (strncmp(line, field, fieldLength) == 0) kib = strtoll(line + fieldLength, nullptr, 10);
    }
    if (fclose(status) != 0 || kib < 0) abort();
    return kib * 1024;
}

// Peak memory of one large read beyond its text: the kernel's peak-RSS mark is reset before
// each read, so the counter is what the read itself needed on top of what it hands out.
// Large blocks always come from mmap and go back on free, as glibc would otherwise keep
// them resident after the first large free and count them before the read.
void BM_ReadPeakMemory(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0));
    makeReadFile(size);
    mallopt(M_MMAP_THRESHOLD, 128 << 10);
    // Whether anything went back to the system does not matter, only that nothing stays.
    (void)malloc_trim(0);
    const int64_t textSize = static_cast<int64_t>(android::Base64_OutputSize(true, size) + 1);
    int64_t worst = 0;
    for ([[maybe_unused]] auto _ : state) {
        FILE* clearRefs = fopen("/proc/self/clear_refs", "we");
        if (clearRefs == nullptr || fputs("5", clearRefs) < 0 || fclose(clearRefs) != 0) abort();
        const int64_t before = residentBytes("VmRSS:");
        unsigned char* text = nullptr;
        benchmark::DoNotOptimize(
                android::readAudioHalDumpFileContent(const_cast<char*>(kReadName), &text, 0, size));
        worst = std::max(worst, residentBytes("VmHWM:") - before - textSize);
        android::base64_cleanup(reinterpret_cast<char*>(text));
    }
    state.counters["text_MiB"] = static_cast<double>(textSize) / (1 << 20);
    state.counters["peak_over_text_MiB"] = static_cast<double>(worst) / (1 << 20);
    state.SetBytesProcessed(state.iterations() * size);
}

BENCHMARK(BM_List)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListFloor)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadChunk)->Arg(512)->Arg(64 << 10)->Arg(1 << 20);
BENCHMARK(BM_ReadChunkFloor)->Arg(512)->Arg(64 << 10)->Arg(1 << 20);
BENCHMARK(BM_ReadPeakMemory)->Arg(64 << 20)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (getenv("QUORVEL_DUMP_DIR_IS_SCRATCH") == nullptr) {
        (void)fprintf(stderr,
                      "%s works on the real dump directory: run it through "
                      "tests/support/dump-sandbox.sh\n",
                      argv[0]);
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    emptyDumpDir();
    return 0;
}
