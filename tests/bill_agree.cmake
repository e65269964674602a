# Bills built from a log with known differences give every status, count and total they should.
add_test(NAME bill_agrees_with_known_differences
  COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/bill_agree.py $<TARGET_FILE:telmony>)
