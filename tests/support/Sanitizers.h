// SPDX-License-Identifier: Apache-2.0
// Which sanitizer this test program is built with, as GCC and clang each tell it:
// QUORVEL_TEST_ASAN for AddressSanitizer, QUORVEL_TEST_HWASAN for GCC's HWAddressSanitizer,
// QUORVEL_TEST_TSAN for ThreadSanitizer.

#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define QUORVEL_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVEL_TEST_ASAN 1
#endif
#endif

#if defined(__SANITIZE_HWADDRESS__) && !defined(__clang__)
#define QUORVEL_TEST_HWASAN 1
#endif

#if defined(__SANITIZE_THREAD__)
#define QUORVEL_TEST_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUORVEL_TEST_TSAN 1
#endif
#endif
