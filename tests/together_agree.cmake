# --together prices a line as one log of all its hosts' connections is priced.
add_test(NAME together.agrees_with_one_log_of_all_connections
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/together_agree.sh $<TARGET_FILE:telmony> ${PROJECT_SOURCE_DIR})
