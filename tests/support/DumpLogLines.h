// SPDX-License-Identifier: Apache-2.0
// The dump-file service's log lines, as the log capture shows them ("P/tag: message"): each
// line of the contract spelled here once, byte for byte, and every test of the service takes
// it from here. The paths are those that the line names: the directory's path and the name
// for the listing and the read, with one "/" more between them for the deletion.

#pragma once

#include <stdio.h>

#include <string>

#include "quorvel_vendor.h"

namespace android {
namespace dump_lines {

// A null pointer as this platform's printf writes "%p": glibc and Bionic spell it apart.
inline std::string nullPointerText() {
    char text[32];
    const int length = snprintf(text, sizeof(text), "%p", static_cast<void*>(nullptr));
    return length > 0 ? std::string(text) : std::string("(snprintf failed)");
}

// getAudioHalDumpFileList()

inline std::string statError(const std::string& filePath, const std::string& fileName) {
    return "E/Quorvel: getAudioHalDumpFileList(), stat() error!, retStat = -1, filePath = " +
           filePath + ", fileName = " + fileName;
}

// readAudioHalDumpFileContent()

inline std::string readSizeZero() {
    return "W/Quorvel: readAudioHalDumpFileContent(), readSize = 0\n";
}

inline std::string readRefusedName() {
    return "W/Quorvel: readAudioHalDumpFileContent(), refused file name, not a single path "
           "component\n";
}

inline std::string fopenFail(const std::string& filePath) {
    return "W/Quorvel: readAudioHalDumpFileContent(), fopen fail (file = " + filePath +
           ", fp = " + nullPointerText() + ")\n";
}

inline std::string fseekError() {
    return "W/Quorvel: readAudioHalDumpFileContent(), fseek Error!!!";
}

// A read that met the end of the entry before its first byte.
inline std::string freadNothing() {
    return "D/Quorvel: readAudioHalDumpFileContent(), fread Error!!! input size(0)";
}

inline std::string encodeNothing() {
    return "W/Quorvel: readAudioHalDumpFileContent(), Encode Error!!! input size(0), encSize(0)";
}

// A read that failed with |error| after |bytes| bytes.
inline std::string freadFail(const std::string& filePath, int error, android::quorvel::Size bytes) {
    return "W/Quorvel: readAudioHalDumpFileContent(), fread fail (file = " + filePath +
           ", errno = " + std::to_string(error) + "), input size(" + std::to_string(bytes) + ")\n";
}

// An allocation of |size| bytes that failed.
inline std::string outOfMemory(const std::string& filePath, android::quorvel::Size size) {
    return "W/Quorvel: readAudioHalDumpFileContent(), out of memory (file = " + filePath +
           ", size = " + std::to_string(size) + ")\n";
}

inline std::string fcloseError(const std::string& filePath) {
    return "E/Quorvel: readAudioHalDumpFileContent(), fclose file (" + filePath + ") error";
}

// delAudioHalDumpFile()

inline std::string deleteRefusedName() {
    return "W/Quorvel: delAudioHalDumpFile(), refused file name, not a single path component\n";
}

inline std::string removed(const std::string& filePath) {
    return "D/Quorvel: delAudioHalDumpFile(), Remove file " + filePath + "\n";
}

inline std::string removeFail(const std::string& filePath, int error) {
    return "W/Quorvel: delAudioHalDumpFile(), Remove file " + filePath +
           " fail (errno = " + std::to_string(error) + ")\n";
}

}  // namespace dump_lines
}  // namespace android
