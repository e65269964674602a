# Debian's logrotate, with the package's configuration, month after month on a faked clock: the
# report read with --rotated, and the README's cron line after a rotation, bill what one log would.
add_test(NAME logrotate.months_read_with_rotated_bill_as_one_log
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/logrotate_months.sh $<TARGET_FILE:telmony>
    ${PROJECT_SOURCE_DIR}/packaging/ppp/logrotate.telmony ${PROJECT_SOURCE_DIR}/README.md)
set_tests_properties(logrotate.months_read_with_rotated_bill_as_one_log PROPERTIES SKIP_RETURN_CODE 77)
