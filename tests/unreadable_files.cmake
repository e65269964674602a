# Files of mode 000, as a plain user meets them: run as that user, or as root through nobody.
add_test(NAME unreadable_files COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/unreadable_files.sh $<TARGET_FILE:telmony>)
set_tests_properties(unreadable_files PROPERTIES SKIP_RETURN_CODE 77)
