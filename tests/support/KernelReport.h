// SPDX-License-Identifier: Apache-2.0
//
// Says, at the start of each codec test program's run, which of this build's kernels this CPU
// runs and, of each that it does not, what it lacks: one "[ KERNEL   ]" line a kernel, which
// scripts/test-coverage.py reads from the test output to report where each kernel ran.

#pragma once

#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "codec/KernelTable.h"

// What a kernel's supported() asks of the CPU, in words; null for a kernel that every CPU of
// its architecture runs, or one added without a line here (the report then says only that
// the CPU does not run it).
inline const char* whatTheKernelNeeds(const std::string& name) {
    if (name == "ssse3") return "SSSE3";
    if (name == "avx2") return "AVX2";
    if (name == "avx512vbmi") return "AVX-512 VBMI";
    return nullptr;
}

class KernelReport : public testing::Environment {
  public:
    void SetUp() override {
        for (const android::base64::Kernel* kernel : android::base64::kernelTable()) {
            std::cout << "[ KERNEL   ] " << kernel->name << ": ";
            const char* needs = whatTheKernelNeeds(kernel->name);
            if (kernel->supported()) {
                std::cout << "runs on this CPU\n";
            } else if (needs != nullptr) {
                std::cout << "not run on this CPU: it lacks " << needs << "\n";
            } else {
                std::cout << "not run on this CPU: it does not support the kernel\n";
            }
        }
        std::cout << std::flush;
    }
};

// Registered once per program, before main() runs the tests; GoogleTest owns it.
// NOLINTNEXTLINE(cert-err58-cpp): a test program's start, where a throw ends the test.
inline testing::Environment* const kKernelReport =
        testing::AddGlobalTestEnvironment(new KernelReport);
