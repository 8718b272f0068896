// SPDX-License-Identifier: Apache-2.0
// The dump-file service's core counts sizes, offsets and text lengths in the exports' own
// type, so that every bound it checks is the exports' bound.

#pragma once

#include "quorvel_vendor.h"

namespace android {
namespace dump {

using quorvel::Size;

}  // namespace dump
}  // namespace android
