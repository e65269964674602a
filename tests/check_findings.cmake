# The findings of --check: a table of cases (check_findings/cases), each the table's clean setup
# with a line or a file changed and the finding lines it shows. A test per case.
set(telmony_findings_table ${CMAKE_CURRENT_SOURCE_DIR}/check_findings/cases)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${telmony_findings_table})
file(STRINGS ${telmony_findings_table} telmony_findings_names REGEX "^\\[[A-Za-z0-9_-]+\\]$")
foreach(name_line IN LISTS telmony_findings_names)
  string(REGEX REPLACE "^\\[(.*)\\]$" "\\1" name ${name_line})
  add_test(NAME check_finding.${name}
    COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/check_findings.py $<TARGET_FILE:telmony>
            ${telmony_findings_table} ${name})
endforeach()
