# Installation and packaging rules.
#
#   cmake --install build --prefix /usr/local   binary, manual page and example data
#   cd build && cpack -G DEB                    a Debian package of the same files
include(GNUInstallDirs)

install(TARGETS telmony RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/telmony.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The examples are a working directory of their own: configuration and host logs side by side.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(CPACK_PACKAGE_NAME telmony)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "monthly cost of dial-up connections, per host and tariff level")
set(CPACK_PACKAGE_CONTACT "telmony developers <telmony@example.org>")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The long description under the summary line of the package.
set(CPACK_PACKAGE_DESCRIPTION "telmony reads a tariff per remote host from one configuration file and
the connections of each host from its log, replays every connection of a month
minute by minute against the tariff, and prints a cost table per host with the
time, units and cost of each tariff level, and the totals per currency.
Holidays, movable feasts and special dates can have tariff hours of their own.")
# dpkg-shlibdeps comes with dpkg-dev; without it the package names the C and C++ runtimes.
find_program(TELMONY_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(TELMONY_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
endif()

include(CPack)
