# Files that other users or the system put in the way of a run: devices, FIFOs, procfs, links of
# another user, configurations past the limit; each with its status, nothing waited for.
add_test(NAME hostile_files_refused_with_status
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/hostile_files.sh $<TARGET_FILE:telmony> ${PROJECT_SOURCE_DIR}/examples)
add_test(NAME hostile_files_refused_as_other_user
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/as_other_user.sh ${CMAKE_CURRENT_SOURCE_DIR}/hostile_files.sh
          $<TARGET_FILE:telmony> ${PROJECT_SOURCE_DIR}/examples)
