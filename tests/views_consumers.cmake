# The CSV and JSON views, read back by real readers, add up to the classic tables.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME views.csv_and_json_read_back_add_up_to_the_classic_tables
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/views_consumers.py $<TARGET_FILE:telmony>
            ${PROJECT_SOURCE_DIR}/examples)
endif()
