# Installing into a prefix gives a program that reports on the installed example data.
add_test(NAME install.prefix_holds_a_working_program_with_manual_and_examples
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/install_prefix.sh ${CMAKE_COMMAND} ${PROJECT_BINARY_DIR})
set_tests_properties(install.prefix_holds_a_working_program_with_manual_and_examples PROPERTIES RESOURCE_LOCK telmony_install)

# make run builds the program alone; cmake --install right after it must find everything.
add_test(NAME install.prefix_works_after_building_the_program_alone
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/install_after_program_alone.sh ${CMAKE_COMMAND} ${PROJECT_BINARY_DIR})
set_tests_properties(install.prefix_works_after_building_the_program_alone PROPERTIES RESOURCE_LOCK telmony_install)
