# The bash completion, sourced into bash and called as bash calls it, against the built program.
add_test(NAME completion.bash_offers_options_values_and_section_names
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/completion_test.sh $<TARGET_FILE:telmony>
    ${PROJECT_SOURCE_DIR}/completion/telmony.bash $<TARGET_FILE:telmony_format_names>)
