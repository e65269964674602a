# The HTML report: a strict HTML5 parser reads every page without an error and its tables add up to
# the classic tables; a real browser (chromium, headless) renders it without a console message and
# not blank. Both run with Debian's python3, for which python3-html5lib and python3-pil install.
add_test(NAME html.pages_parse_strictly_and_add_up_to_the_classic_tables
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/html_consumers.py $<TARGET_FILE:telmony>
          ${PROJECT_SOURCE_DIR}/examples)
add_test(NAME html.a_browser_renders_the_report
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/html_browser.sh $<TARGET_FILE:telmony>)
set_tests_properties(html.a_browser_renders_the_report PROPERTIES TIMEOUT 600)
