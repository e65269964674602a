# cpack builds a Debian package that holds the program, its manual page and the example data.
add_test(NAME install.debian_package_holds_program_manual_and_examples
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/install_deb.sh ${CMAKE_CPACK_COMMAND} ${PROJECT_BINARY_DIR}
    ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION})
set_tests_properties(install.debian_package_holds_program_manual_and_examples PROPERTIES SKIP_RETURN_CODE 77 RESOURCE_LOCK telmony_install)
