# Money terms: the text table against a calculation of its own, and CSV, JSON and HTML read back.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME views.money_terms_worked_out_apart_and_read_back_from_every_format
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/terms_consumers.py $<TARGET_FILE:telmony>
            ${CMAKE_CURRENT_SOURCE_DIR}/e2e/terms_all_with_connections_and_days/cwd)
endif()
