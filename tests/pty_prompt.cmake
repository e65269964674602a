# The month prompt as a user meets it: telmony on a pseudo-terminal, answered key by key.
add_executable(pty_prompt_driver ${CMAKE_CURRENT_SOURCE_DIR}/pty_prompt_driver.cc)
add_test(NAME pty.month_prompt COMMAND pty_prompt_driver $<TARGET_FILE:telmony>)
