# A section with later versions ($ from) costs, month by month, what each version alone costs with
# the connections that start while it holds.
add_test(NAME versions_agree_with_each_version_alone
  COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/versions_agree.py $<TARGET_FILE:telmony>)
