# Installation and packaging rules.
#
#   cmake --install build --prefix /usr/local [--strip]   program, manual page, completion, examples
#   make package                                            the Debian package (scripts/build_package.sh)
include(GNUInstallDirs)

# Compressed copies of the manual page and the changelog, as a distribution installs them.
set(telmony_gz_dir ${PROJECT_BINARY_DIR}/gz)
foreach(text IN ITEMS docs/telmony.1 packaging/changelog)
  get_filename_component(text_name ${text} NAME)
  add_custom_command(OUTPUT ${telmony_gz_dir}/${text_name}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${telmony_gz_dir}
    COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/${text} -DOUTPUT=${telmony_gz_dir}/${text_name}.gz
      -P ${PROJECT_SOURCE_DIR}/cmake/gzip_file.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/${text} ${PROJECT_SOURCE_DIR}/cmake/gzip_file.cmake VERBATIM)
  list(APPEND telmony_gz_files ${telmony_gz_dir}/${text_name}.gz)
endforeach()
add_custom_target(telmony_compressed_docs ALL DEPENDS ${telmony_gz_files})
# Built with the program, so that a build of the program alone (make run) can be installed.
add_dependencies(telmony telmony_compressed_docs)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS telmony RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${telmony_gz_dir}/telmony.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# bash loads a command's completion on demand from this folder, under the command's name.
install(FILES ${PROJECT_SOURCE_DIR}/completion/telmony.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME telmony)
install(FILES ${telmony_gz_dir}/changelog.gz ${PROJECT_SOURCE_DIR}/packaging/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The examples are a working directory of their own: configuration and host logs side by side.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# pppd's hook, its settings, the rotation of its logs and the monthly report belong in the system's
# /etc when the prefix is /usr (as in the Debian package), and below the prefix otherwise, so that
# an install into a prefix of one's own never writes to /etc: pppd, logrotate and cron read /etc
# alone, and the install then says what to link there. The hook and the report read the settings
# where they are installed. The install-time prefix decides (cpack installs with /usr).
set(telmony_ppp_dir ${PROJECT_SOURCE_DIR}/packaging/ppp)
set(telmony_ppp_staging ${PROJECT_BINARY_DIR}/ppp)
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(telmony_etc /etc)
  else()
    set(telmony_etc \"\${CMAKE_INSTALL_PREFIX}/etc\")
  endif()
  set(telmony_report \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBEXECDIR}/telmony/monthly-report\")
  # The files with the paths of this install in them.
  file(MAKE_DIRECTORY \"${telmony_ppp_staging}\")
  foreach(script ip-down monthly-report cron)
    file(READ \"${telmony_ppp_dir}/\${script}.telmony\" text)
    string(REPLACE \"/etc/default/telmony\" \"\${telmony_etc}/default/telmony\" text \"\${text}\")
    string(REPLACE \"@DEFAULTS@\" \"\${telmony_etc}/default/telmony\" text \"\${text}\")
    string(REPLACE \"@MONTHLY_REPORT@\" \"\${telmony_report}\" text \"\${text}\")
    file(WRITE \"${telmony_ppp_staging}/\${script}\" \"\${text}\")
  endforeach()
  file(INSTALL DESTINATION \"\${telmony_etc}/ppp/ip-down.d\" TYPE PROGRAM
    FILES \"${telmony_ppp_staging}/ip-down\" RENAME telmony)
  file(INSTALL DESTINATION \"\${telmony_etc}/default\" TYPE FILE
    FILES \"${telmony_ppp_dir}/default.telmony\" RENAME telmony)
  file(INSTALL DESTINATION \"\${telmony_etc}/logrotate.d\" TYPE FILE
    FILES \"${telmony_ppp_dir}/logrotate.telmony\" RENAME telmony)
  file(INSTALL DESTINATION \"\${telmony_etc}/cron.d\" TYPE FILE
    FILES \"${telmony_ppp_staging}/cron\" RENAME telmony)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBEXECDIR}/telmony\" TYPE PROGRAM
    FILES \"${telmony_ppp_staging}/monthly-report\")
  if(telmony_etc STREQUAL \"/etc\")
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/lintian/overrides\" TYPE FILE
      FILES \"${telmony_ppp_dir}/lintian-overrides\" RENAME telmony)
  endif()
  if(NOT telmony_etc STREQUAL \"/etc\")
    message(NOTICE \"pppd, logrotate and cron read /etc alone; for the hook, the rotation of its logs and the \"
      \"monthly report, as root:\\n\"
      \"  ln -s \${telmony_etc}/ppp/ip-down.d/telmony /etc/ppp/ip-down.d/telmony\\n\"
      \"  cp \${telmony_etc}/logrotate.d/telmony /etc/logrotate.d/telmony\\n\"
      \"  cp \${telmony_etc}/cron.d/telmony /etc/cron.d/telmony\\n\"
      \"Their settings stay in \${telmony_etc}/default/telmony.\")
  endif()
")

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
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The long description under the summary line of the package.
set(CPACK_PACKAGE_DESCRIPTION "telmony reads a tariff per remote host from one configuration file and
the connections of each host from its log, replays every connection of a month
minute by minute against the tariff, and prints a cost table per host with the
time, units and cost of each tariff level, and the totals per currency.
Holidays, movable feasts and special dates can have tariff hours of their own.")
# dpkg-shlibdeps comes with dpkg-dev; without it the package names the C and C++ runtimes and the
# date library. --time-zone reads the system's time zone database, which no library names.
find_program(TELMONY_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(TELMONY_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "tzdata")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1, zlib1g, libdate-tz3, tzdata")
endif()

# The hook and its settings are the administrator's to change: dpkg keeps their changes.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${telmony_ppp_dir}/conffiles)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "ppp")

include(CPack)
