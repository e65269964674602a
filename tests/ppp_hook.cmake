# pppd's hook, run with pppd's environment, records lines that the report reads back.
add_test(NAME ppp.hook_records_each_connection_and_never_fails
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/ppp_hook.sh $<TARGET_FILE:telmony>
    ${PROJECT_SOURCE_DIR}/packaging/ppp/ip-down.telmony ${PROJECT_SOURCE_DIR}/examples)
