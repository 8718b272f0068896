// SPDX-License-Identifier: Apache-2.0
#include "dump/EntryPath.h"

namespace android {
namespace dump {

EntryPath::EntryPath(const Directory& dir, const char* separator, const char* name)
    : mComposed(appendText(mText, dir.path()) && appendText(mText, separator) &&
                appendText(mText, name) && mText.append("", 1)) {}

}  // namespace dump
}  // namespace android
