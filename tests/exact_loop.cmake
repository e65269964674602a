# The documented loop over the names of --list-hosts adds up to the report of '*'.
add_test(NAME exact_loop_sums COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/exact_loop_sums.sh $<TARGET_FILE:telmony>)
