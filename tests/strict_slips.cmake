# Every slip of a setup that the report tells (a warning that a line is left out, a note) fails
# the report under --strict, and leaves standard output as it is.
add_test(NAME strict_slips
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/strict_slips.sh $<TARGET_FILE:telmony>)
