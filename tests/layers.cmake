# The folders of src/ form layers: no folder includes one above it.
add_test(NAME layers.no_folder_includes_one_above_it
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/layers_check.sh ${PROJECT_SOURCE_DIR}/src)
