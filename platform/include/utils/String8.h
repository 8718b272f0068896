// SPDX-License-Identifier: Apache-2.0
/*
 * Off-device stand-in for libutils' android::String8: just the operations that
 * libquorvel_vendor calls, with the platform's ABI where it matters to callers. Like the
 * platform's class it is one pointer wide and has a user-provided copy constructor and
 * destructor, so it is passed by invisible reference; a copy that is trivial on one side
 * of a library boundary and not on the other would crash.
 */

#pragma once

#include <errno.h>
#include <stddef.h>
#include <stdint.h>

namespace android {

typedef int32_t status_t;
// The results of append(), as the platform's <utils/Errors.h> names them, of its type.
enum : status_t { OK = 0, NO_MEMORY = -ENOMEM };  // NOLINT(performance-enum-size)

class String8 {
  public:
    // Both copy their source; the source may go away right after. When memory runs out the
    // string is empty, as on the platform.
    explicit String8(const char* text);
    explicit String8(const char* text, size_t length);
    // Shares the other's text; never allocates.
    String8(const String8& other);
    ~String8();

    // Not needed by the library; deleted rather than left shallow.
    String8& operator=(const String8&) = delete;

    // Number of characters, without the terminating zero.
    size_t length() const;

    // The characters followed by a zero byte; never null. Valid while the string lives
    // unchanged.
    const char* c_str() const { return mString; }

    // OK, or NO_MEMORY with the text unchanged.
    status_t append(const String8& other);
    status_t append(const char* text);
    // Shares the other's text; never allocates.
    void setTo(const String8& other);

  private:
    status_t append(const char* text, size_t length);

    // Points at the characters of a shared heap block that also records the length and the
    // number of strings sharing it just before them (see String8.cpp).
    const char* mString;
};

}  // namespace android
