# SPDX-License-Identifier: Apache-2.0
# QuorvelVendor::quorvel_platform from Debian's packaging of the real libutils and liblog
# (android-libutils-dev, android-liblog-dev). Used by the build in system mode and by the
# installed package config, so both name the platform the same way.
if(TARGET QuorvelVendor::quorvel_platform)
    return()
endif()

set(_quorvel_android_libdir /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/android)
find_path(QUORVEL_ANDROID_INCLUDE_DIR utils/String8.h PATHS /usr/include/android
          NO_DEFAULT_PATH)
find_library(QUORVEL_ANDROID_UTILS_LIBRARY utils PATHS ${_quorvel_android_libdir}
             NO_DEFAULT_PATH)
find_library(QUORVEL_ANDROID_LOG_LIBRARY log PATHS ${_quorvel_android_libdir} NO_DEFAULT_PATH)
if(NOT QUORVEL_ANDROID_INCLUDE_DIR OR NOT QUORVEL_ANDROID_UTILS_LIBRARY
   OR NOT QUORVEL_ANDROID_LOG_LIBRARY)
    message(FATAL_ERROR
            "The system platform needs android-libutils-dev and android-liblog-dev "
            "(headers in /usr/include/android, libraries in ${_quorvel_android_libdir})")
endif()

# Imported include directories reach consumers as -isystem, which keeps a clang-only
# pragma in log/log_read.h from failing -Werror under GCC. Linking the libraries by full
# path gives every library and executable that uses them its own rpath to them.
add_library(QuorvelVendor::quorvel_platform INTERFACE IMPORTED)
set_target_properties(QuorvelVendor::quorvel_platform PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${QUORVEL_ANDROID_INCLUDE_DIR}"
    INTERFACE_LINK_LIBRARIES "${QUORVEL_ANDROID_UTILS_LIBRARY};${QUORVEL_ANDROID_LOG_LIBRARY}")
unset(_quorvel_android_libdir)
