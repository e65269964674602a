# What --output does to an admin's files: standard output, pipes, kept permissions and owner,
# symbolic links, signals and a limit of file size.
add_test(NAME output.file_kept_whole_or_replaced_whole
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/output_file.sh $<TARGET_FILE:telmony> ${PROJECT_SOURCE_DIR}/examples)
add_test(NAME output.file_kept_whole_as_other_user
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/as_other_user.sh ${CMAKE_CURRENT_SOURCE_DIR}/output_file.sh
          $<TARGET_FILE:telmony> ${PROJECT_SOURCE_DIR}/examples)
