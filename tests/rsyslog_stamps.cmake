# Debian's rsyslogd, its clock set per message, writes pppd's messages in both of its templates and
# with chat's in a messages file, rotated by logrotate at a New Year: each file's report charges the
# real time over clock changes and years.
add_test(NAME rsyslog.stamps_of_both_templates_charge_the_real_time
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/rsyslog_stamps.sh $<TARGET_FILE:telmony>)
set_tests_properties(rsyslog.stamps_of_both_templates_charge_the_real_time PROPERTIES SKIP_RETURN_CODE 77)
