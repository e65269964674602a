# One bill in every view: for random setups with money terms, versions and conversions into euro,
# the rows of each CSV table add up to the Total, and JSON and the text table show the same Total.
add_test(NAME bill_sums_every_view
  COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/bill_sums.py $<TARGET_FILE:telmony>)
