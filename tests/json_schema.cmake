# The JSON documents of every end-to-end case follow the schema that docs/ publishes for them.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME docs.json_schema_describes_every_document
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/json_schema_check.py
            ${PROJECT_SOURCE_DIR}/docs/telmony.schema.json ${CMAKE_CURRENT_SOURCE_DIR}/e2e)
endif()
