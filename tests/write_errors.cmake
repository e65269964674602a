# Output that cannot be written (a full device, a pipe without reader) fails every mode.
add_test(NAME output.write_errors_fail_every_mode
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/write_errors.sh $<TARGET_FILE:telmony> ${PROJECT_SOURCE_DIR}/examples)
