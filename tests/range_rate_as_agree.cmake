# --rate-as and --to agree with separate normal runs of the same logs.
add_test(NAME range_rate_as.agree_with_normal_runs
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/range_rate_as_agree.sh $<TARGET_FILE:telmony> ${PROJECT_SOURCE_DIR})
