# A log line over a clock change of the system's own zone is read as DURATION says; the report's
# note on one off by a clock change of no zone names --time-zone, and the system's own zone where its
# clock changed then.
add_test(NAME clock_change_note
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/clock_change_note.sh $<TARGET_FILE:telmony>)
