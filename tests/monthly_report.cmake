# The package's monthly report as cron runs it: off until the settings name a configuration, then
# the month before with the logs' rotations, mailed to the addresses of the settings.
add_test(NAME monthly_report.off_until_set_then_mailed_with_rotations
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/monthly_report.sh $<TARGET_FILE:telmony>
    ${PROJECT_SOURCE_DIR}/packaging/ppp/monthly-report.telmony ${PROJECT_SOURCE_DIR}/packaging/ppp/cron.telmony)
set_tests_properties(monthly_report.off_until_set_then_mailed_with_rotations PROPERTIES SKIP_RETURN_CODE 77)
