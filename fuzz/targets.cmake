# The fuzz targets, one per reader of outside input: fuzz/fuzz_<name>.cc with its seeds in
# fuzz/corpus/<name>/. The fuzz build runs them under libFuzzer; the test build replays the seeds.
set(telmony_fuzz_targets section log_line month host_pattern line_reader run options gzip_reader syslog_reader
  bill)

# What a target needs beyond the core library and the JSON library.
function(telmony_fuzz_target_needs target name)
  target_link_libraries(${target} PRIVATE telmony_core nlohmann_json::nlohmann_json)
  # The gzip reader's target compresses its texts with zlib itself.
  if(name STREQUAL "gzip_reader")
    target_link_libraries(${target} PRIVATE ZLIB::ZLIB)
  endif()
  # The command-line target runs against a copy of the example data.
  if(name STREQUAL "options")
    target_compile_definitions(${target} PRIVATE TELMONY_EXAMPLES_DIR="${PROJECT_SOURCE_DIR}/examples")
  endif()
endfunction()
