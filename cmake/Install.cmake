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
# Relative to the .pc file, so the package works under any --prefix given at install time.
file(RELATIVE_PATH QUORVEL_PC_PREFIX /root/${CMAKE_INSTALL_LIBDIR}/pkgconfig /root)
configure_file(${CMAKE_CURRENT_LIST_DIR}/quorvel_vendor.pc.in
    ${CMAKE_CURRENT_BINARY_DIR}/quorvel_vendor.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/quorvel_vendor.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
