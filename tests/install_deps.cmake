# The script that make and CI call to install the Debian packages they need.
add_test(NAME install.deps_names_what_is_missing_and_how_to_install_it
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/install_deps_test.sh ${PROJECT_SOURCE_DIR})
set_tests_properties(install.deps_names_what_is_missing_and_how_to_install_it PROPERTIES SKIP_RETURN_CODE 77)
