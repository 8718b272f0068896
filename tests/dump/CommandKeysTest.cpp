// SPDX-License-Identifier: Apache-2.0
// The command keys live from load to unload: constructed list, content, delete, and
// destroyed in the reverse order. This executable defines String8's constructor and
// destructor itself, which interposes the platform's for the library it loads, records the
// key texts, and forwards to the platform.

#include <utils/String8.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> gEvents;

void recordKey(const char* event, const char* text) {
    if (strncmp(text, "ZEP_", 4) == 0) gEvents.push_back(std::string(event) + " " + text);
}

template <typename Function>
Function next(const char* symbol) {
    // RTLD_NEXT is glibc's ((void *) -1l), which clang-tidy 13 reports where it is used.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, symbol));
}

}  // namespace

namespace android {

String8::String8(const char* text) {
    static const auto construct =
            next<void (*)(String8*, const char*)>("_ZN7android7String8C1EPKc");
    construct(this, text);
    recordKey("construct", text);
}

String8::~String8() {
    static const auto destroy = next<void (*)(String8*)>("_ZN7android7String8D1Ev");
    recordKey("destroy", c_str());
    destroy(this);
}

namespace {

TEST(CommandKeys, AreBuiltAtLoadAndDestroyedAtUnloadInReverse) {
    void* library = dlopen(QUORVEL_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, library) << dlerror();
    EXPECT_EQ((std::vector<std::string>{"construct ZEP_GET_AUDIO_DUMP_FILE_LIST",
                                        "construct ZEP_GET_AUDIO_DUMP_FILE_CONTENT",
                                        "construct ZEP_DEL_AUDIO_DUMP_FILE"}),
              gEvents);
    gEvents.clear();
    ASSERT_EQ(0, dlclose(library));
    EXPECT_EQ((std::vector<std::string>{"destroy ZEP_DEL_AUDIO_DUMP_FILE",
                                        "destroy ZEP_GET_AUDIO_DUMP_FILE_CONTENT",
                                        "destroy ZEP_GET_AUDIO_DUMP_FILE_LIST"}),
              gEvents);
}

}  // namespace
}  // namespace android
