// SPDX-License-Identifier: Apache-2.0
// What the fault tests plant in the dump directory and the calls of the dump-file exports
// that they make there. Each test checks what a call gave in its own way, against its own
// faults.

#pragma once

#include <quorvel_vendor.h>

#include <gtest/gtest.h>

#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ChildAttempt.h"
#include "support/DumpTestFiles.h"

namespace android {

constexpr char kName[] = "dump.bin";
constexpr char kEmptyDir[] = "emptydir";

// More than one block of a read takes, and not a whole number of groups.
inline const std::string& dumpContent() {
    static const std::string content = [] {
        std::string bytes((2 << 20) + 1, '\0');
        for (size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<char>((i * 131 + i / 251) % 256);
        }
        return bytes;
    }();
    return content;
}

// Entries with names as long as a name may be, so many that the directory's records take
// several reads of the directory, and the list text several allocations.
inline const std::vector<std::string>& fillerNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> made;
        for (int i = 0; i < 40; ++i) {
            std::string name = "filler" + std::to_string(100 + i);
            name.resize(NAME_MAX, 'f');
            made.push_back(name);
        }
        return made;
    }();
    return names;
}

// Whether plant() also puts the filler entries in: a test that fails each call in turn plants
// them only where it needs a directory of several reads, as each entry is a call more to fail.
enum class Fillers : bool { kWithout, kWith };

// Every entry that plant() puts in the dump directory.
inline std::vector<std::string> plantedNames(Fillers fillers = Fillers::kWith) {
    std::vector<std::string> names = {kName, "other.pcm", "0dangling", "zero", kEmptyDir};
    if (fillers == Fillers::kWith) {
        names.insert(names.end(), fillerNames().begin(), fillerNames().end());
    }
    return names;
}

// The dump directory's entries, as far as an attempt may have removed them, and the decoys
// with the dump's name outside it.
inline void plant(Fillers fillers = Fillers::kWith) {
    if (!exists(dumpDir() + kName)) writeFile(dumpDir() + kName, dumpContent());
    writeFile(dumpDir() + "other.pcm", "other");
    symlink("gone", (dumpDir() + "0dangling").c_str());  // a stat error, and its log line
    symlink("/dev/zero", (dumpDir() + "zero").c_str());  // a stream: its size is not known
    mkdir((dumpDir() + kEmptyDir).c_str(), 0755);
    for (const std::string& name : fillerNames()) {
        if (fillers == Fillers::kWithout) {
            (void)remove((dumpDir() + name).c_str());
        } else if (!exists(dumpDir() + name)) {
            writeFile(dumpDir() + name, "f");
        }
    }
    ASSERT_TRUE(plantDecoys(kName));
}

// One export's call, made while a fault is armed, and what it gave, taken after: |take|
// releases what the call handed out.
template <typename Outcome>
struct DumpCall {
    std::string name;
    std::function<void()> make;
    std::function<Outcome()> take;
};

inline DumpCall<std::string> listingCall() {
    auto list = std::make_shared<std::optional<String8>>();
    return {"getAudioHalDumpFileList", [list] { list->emplace(getAudioHalDumpFileList()); },
            [list] {
                std::string text = asString(**list);
                list->reset();
                return text;
            }};
}

// A read from offset 0. Read::null tells whether the out-pointer is null afterwards; it starts
// null, so that a read that leaves it alone leaves it null.
inline DumpCall<Read> readCall(const std::string& label, const char* name,
                               android::quorvel::Size readSize) {
    struct Out {
        android::quorvel::Size result = 0;
        unsigned char* data = nullptr;
    };
    auto out = std::make_shared<Out>();
    return {"readAudioHalDumpFileContent(" + label + ")",
            [out, name, readSize] {
                out->result = readAudioHalDumpFileContent(const_cast<char*>(name), &out->data, 0,
                                                          readSize);
            },
            [out] {
                Read r{out->result, out->data == nullptr, ""};
                if (out->data != nullptr) r.text = reinterpret_cast<char*>(out->data);
                base64_cleanup(reinterpret_cast<char*>(out->data));
                out->data = nullptr;
                return r;
            }};
}

inline DumpCall<int> deleteCall(const char* name) {
    auto result = std::make_shared<int>(0);
    return {std::string("delAudioHalDumpFile(") + name + ")",
            [result, name] { *result = delAudioHalDumpFile(name); }, [result] { return *result; }};
}

}  // namespace android
