# The manual page formats without warnings, and its worked example (like the README's) is the
# one that the end-to-end case docs_readme_example pins.
find_program(TELMONY_GROFF groff)
if(NOT TELMONY_GROFF)
  set(TELMONY_GROFF groff)
endif()
add_test(NAME docs.manual_page_formats_without_warnings
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/docs_manual_lint.sh ${TELMONY_GROFF} ${PROJECT_SOURCE_DIR}/docs/telmony.1)
add_test(NAME docs.worked_example_matches_the_program
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/docs_examples_match.sh ${TELMONY_GROFF} ${PROJECT_SOURCE_DIR})
