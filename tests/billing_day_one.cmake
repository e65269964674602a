# --billing-day=1 is the calendar month: the same output as without the option, in every format.
add_test(NAME billing_day_one_same_report
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/billing_day_one_same_report.sh $<TARGET_FILE:telmony>
          ${PROJECT_SOURCE_DIR}/examples ${CMAKE_CURRENT_SOURCE_DIR}/e2e/period_text_easter/cwd)
