# Debian's /etc/ppp/ip-down with pppd's environment runs the package's hook on a machine in Central
# Europe: the report with no option charges each connection its CONNECT_TIME over clock changes.
add_test(NAME ppp.ip_down_records_what_the_report_charges_as_pppd_measured
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/ppp_ip_down.sh $<TARGET_FILE:telmony>
    ${PROJECT_SOURCE_DIR}/packaging/ppp/ip-down.telmony)
set_tests_properties(ppp.ip_down_records_what_the_report_charges_as_pppd_measured PROPERTIES SKIP_RETURN_CODE 77)
