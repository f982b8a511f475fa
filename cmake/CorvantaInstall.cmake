# Installation in the Debian layout and the Debian packages (./run package).
#   libcorvanta      libcorvanta_platform.so.N in the library folder; the patch library, which hosts load
#                    with dlopen, in its private folder <libdir>/corvanta; the example settings file.
#   corvanta-host    the reference host with the demo database generator.
#   libcorvanta-dev  headers, the CMake package configuration and the pkg-config file.
# The Debian layout: /usr, the multiarch library folder, /etc.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
    set(CMAKE_INSTALL_PREFIX /usr CACHE PATH "Installation prefix" FORCE)
endif()
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(CORVANTA_SOVERSION 0)
set(CORVANTA_PATCH_DIR ${CMAKE_INSTALL_LIBDIR}/corvanta)
set_target_properties(corvanta_platform PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${CORVANTA_SOVERSION})
# Relative run paths keep an installation movable (a staging folder, a prefix other than /usr).
set_target_properties(corvanta_patch PROPERTIES INSTALL_RPATH "$ORIGIN/..")
set_target_properties(corvanta-host PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
# The host finds the installed patch library from its own folder.
target_compile_definitions(corvanta_host_core PRIVATE
    CORVANTA_INSTALLED_PATCH="../${CORVANTA_PATCH_DIR}/libcorvanta_patch.so")

install(TARGETS corvanta_platform
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library NAMELINK_COMPONENT development)
install(TARGETS corvanta_patch LIBRARY DESTINATION ${CORVANTA_PATCH_DIR} COMPONENT library)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/corvanta.ini
    DESTINATION ${CMAKE_INSTALL_FULL_SYSCONFDIR}/corvanta
    PERMISSIONS OWNER_READ OWNER_WRITE COMPONENT library)
install(TARGETS corvanta-host RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT host)
install(FILES ${CMAKE_SOURCE_DIR}/host/demo/README.md
    DESTINATION ${CMAKE_INSTALL_DOCDIR}/demo COMPONENT host)

# Headers: the exports and the host form contract, and the platform's public headers they and a host
# use (connections, queries, the text-page printer, dialogs).
install(DIRECTORY ${CMAKE_SOURCE_DIR}/include/corvanta DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
    COMPONENT development FILES_MATCHING PATTERN "*.h")
file(GLOB platform_includes LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/platform/*/include/corvanta
    ${CMAKE_SOURCE_DIR}/platform/*/*/include/corvanta)
foreach(dir ${platform_includes})
    install(DIRECTORY ${dir} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development
        FILES_MATCHING PATTERN "*.h" PATTERN "*_p.h" EXCLUDE)
endforeach()

configure_package_config_file(${CMAKE_SOURCE_DIR}/packaging/CorvantaConfig.cmake.in
    ${CMAKE_BINARY_DIR}/packaging/CorvantaConfig.cmake
    INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Corvanta
    PATH_VARS CMAKE_INSTALL_LIBDIR CMAKE_INSTALL_INCLUDEDIR CORVANTA_PATCH_DIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/packaging/CorvantaConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
# The pkg-config file finds the prefix from its own folder, so a staged or moved installation works.
file(RELATIVE_PATH CORVANTA_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" CORVANTA_PC_TO_PREFIX "${CORVANTA_PC_TO_PREFIX}")
configure_file(${CMAKE_SOURCE_DIR}/packaging/corvanta.pc.in ${CMAKE_BINARY_DIR}/packaging/corvanta.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/CorvantaConfig.cmake
    ${CMAKE_BINARY_DIR}/packaging/CorvantaConfigVersion.cmake
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Corvanta COMPONENT development)
install(FILES ${CMAKE_BINARY_DIR}/packaging/corvanta.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)

# Debian packages, one per component.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvanta)
set(CPACK_PACKAGE_VENDOR "Corvanta")
set(CPACK_PACKAGE_CONTACT "Corvanta <suporte@corvanta.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL library host development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
configure_file(${CMAKE_SOURCE_DIR}/packaging/CPackProjectConfig.cmake.in
    ${CMAKE_BINARY_DIR}/packaging/CPackProjectConfig.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/packaging/CPackProjectConfig.cmake)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libcorvanta${CORVANTA_SOVERSION})
set(CPACK_COMPONENT_LIBRARY_DESCRIPTION
    "Corvanta patch library\n The extension library of the Corvanta ERP and the platform it runs on.")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/packaging/conffiles)
file(WRITE ${CMAKE_BINARY_DIR}/packaging/conffiles "${CMAKE_INSTALL_FULL_SYSCONFDIR}/corvanta/corvanta.ini\n")
set(CPACK_DEBIAN_HOST_PACKAGE_NAME corvanta-host)
set(CPACK_DEBIAN_HOST_PACKAGE_DEPENDS "libcorvanta${CORVANTA_SOVERSION} (= ${PROJECT_VERSION}), qt6-translations-l10n")
set(CPACK_COMPONENT_HOST_DESCRIPTION
    "Corvanta reference host\n A small ERP host that loads the Corvanta patch library, with a demo database.")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libcorvanta-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
    "libcorvanta${CORVANTA_SOVERSION} (= ${PROJECT_VERSION}), qt6-base-dev")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
    "Corvanta patch library: development files\n Headers, CMake package configuration and pkg-config file to build a host.")
include(CPack)
