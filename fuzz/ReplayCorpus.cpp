// SPDX-License-Identifier: Apache-2.0
// Feeds every file of the given corpus directories (or the given files) to a fuzz target
// once, each in a heap buffer of exactly its size: the fuzz target's checks and the
// sanitizers then run on the seeds in builds without libFuzzer, on every architecture.

// 64-bit inode numbers and sizes on 32-bit builds too, where stat() and readdir() would
// otherwise fail with EOVERFLOW on a file system with large inode numbers.
#define _FILE_OFFSET_BITS 64

#include <dirent.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// The regular files at |path|: itself, or the entries of the directory, in name order.
std::vector<std::string> filesAt(const std::string& path) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) return {};
    if (!S_ISDIR(status.st_mode)) return {path};
    std::vector<std::string> files;
    if (DIR* dir = opendir(path.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string file = path + "/" + entry->d_name;
            if (stat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode)) files.push_back(file);
        }
        closedir(dir);
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    size_t replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const std::vector<std::string> files = filesAt(argv[i]);
        if (files.empty()) {
            (void)fprintf(stderr, "%s: no corpus files\n", argv[i]);
            return 1;
        }
        for (const std::string& file : files) {
            std::ifstream in(file, std::ios::binary);
            const std::vector<char> contents{std::istreambuf_iterator<char>(in), {}};
            std::unique_ptr<uint8_t[]> data(new uint8_t[contents.size()]);
            std::copy(contents.begin(), contents.end(), data.get());
            LLVMFuzzerTestOneInput(data.get(), contents.size());
            ++replayed;
        }
    }
    printf("replayed %zu inputs\n", replayed);
    return replayed > 0 ? 0 : 1;
}
