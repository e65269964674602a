# --config and --log-dir from an empty directory against the lookup in the data's directory.
add_test(NAME named_files_same_report
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/named_files_same_report.sh $<TARGET_FILE:telmony> ${PROJECT_SOURCE_DIR}/examples)
