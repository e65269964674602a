# Every month of a range equals its own run, whatever the views.
add_test(NAME range_months.agree_with_each_month_alone
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/range_months_agree.sh $<TARGET_FILE:telmony> ${PROJECT_SOURCE_DIR})
