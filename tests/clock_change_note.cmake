# The report's note on a log line off by a clock change names --time-zone, and the system's own zone
# where its clock changed then.
add_test(NAME clock_change_note
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/clock_change_note.sh $<TARGET_FILE:telmony>)
