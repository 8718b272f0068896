# SPDX-License-Identifier: Apache-2.0
# The CMake package QuorvelVendor and the pkg-config file quorvel_vendor.pc.
include(CMakePackageConfigHelpers)

set(QUORVEL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/QuorvelVendor)

install(EXPORT QuorvelVendorTargets NAMESPACE QuorvelVendor:: DESTINATION ${QUORVEL_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/QuorvelVendorConfig.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/QuorvelVendorConfig.cmake
    INSTALL_DESTINATION ${QUORVEL_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/QuorvelVendorConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES
    ${CMAKE_CURRENT_BINARY_DIR}/QuorvelVendorConfig.cmake
    ${CMAKE_CURRENT_BINARY_DIR}/QuorvelVendorConfigVersion.cmake
    ${CMAKE_CURRENT_LIST_DIR}/AndroidPlatform.cmake
    DESTINATION ${QUORVEL_CMAKE_DIR})

if(QUORVEL_PLATFORM STREQUAL "bundled")
    set(QUORVEL_PC_CFLAGS "-I\${includedir}/quorvel_vendor/platform")
    set(QUORVEL_PC_LIBS "-lquorvel_platform")
else()
    get_filename_component(_android_libdir ${QUORVEL_ANDROID_LOG_LIBRARY} DIRECTORY)
    set(QUORVEL_PC_CFLAGS "-isystem ${QUORVEL_ANDROID_INCLUDE_DIR}")
    set(QUORVEL_PC_LIBS "-L${_android_libdir} -Wl,-rpath,${_android_libdir} -lutils -llog")
endif()
# With relative install directories the prefix is found from the .pc file itself, so the
# package works under any --prefix given at install time. An absolute directory is used as
# it stands, and the package is no longer relocatable: like CMake's own export files, the
# .pc file then names the configured prefix.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
    set(QUORVEL_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
    file(RELATIVE_PATH _pc_up /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
    set(QUORVEL_PC_PREFIX "\${pcfiledir}/${_pc_up}")
endif()
foreach(_dir LIBDIR INCLUDEDIR)
    if(IS_ABSOLUTE "${CMAKE_INSTALL_${_dir}}")
        set(QUORVEL_PC_${_dir} "${CMAKE_INSTALL_${_dir}}")
    else()
        set(QUORVEL_PC_${_dir} "\${prefix}/${CMAKE_INSTALL_${_dir}}")
    endif()
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/quorvel_vendor.pc.in
    ${CMAKE_CURRENT_BINARY_DIR}/quorvel_vendor.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/quorvel_vendor.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
