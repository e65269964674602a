# One bill in every view: for random setups with money terms, versions and conversions into euro,
# the rows of each view (CSV, text, HTML and JSON) add up to the Total, and a bill of exact half cents
# in euro is rounded a half up in every view.
add_test(NAME bill_sums_every_view
  COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/bill_sums.py $<TARGET_FILE:telmony>)
