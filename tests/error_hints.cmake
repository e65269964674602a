# At a terminal, an error of the lookup or of the month is followed by a note of where telmony
# looked and what it wants; captured, the classic text stands alone.
add_test(NAME error_hints_at_a_terminal
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/error_hints.sh $<TARGET_FILE:telmony>)
