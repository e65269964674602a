# --record's lines read back by the report; 50 recordings at once on one log.
add_test(NAME record.logs_read_back_and_whole_under_concurrency
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/record_logs.sh $<TARGET_FILE:telmony> ${PROJECT_SOURCE_DIR}/examples)
