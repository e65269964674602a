# The folders of src/ form layers: no folder includes one above it.
add_test(NAME layers.no_folder_includes_one_above_it
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/layers_check.sh ${PROJECT_SOURCE_DIR}/src)

# No function of the program's sources is longer than 70 lines.
add_test(NAME layers.no_function_over_seventy_lines
  COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/function_length_check.py ${PROJECT_SOURCE_DIR}/src 70)
