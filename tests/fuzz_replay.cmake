# Every fuzz target built without libFuzzer and run once on each of its seeds (fuzz/replay_main.cc).
include(${PROJECT_SOURCE_DIR}/fuzz/targets.cmake)
foreach(name IN LISTS telmony_fuzz_targets)
  add_executable(fuzz_replay_${name} ${PROJECT_SOURCE_DIR}/fuzz/fuzz_${name}.cc ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cc)
  telmony_fuzz_target_needs(fuzz_replay_${name} ${name})
  file(GLOB telmony_fuzz_seeds CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name}/*)
  add_test(NAME fuzz_replay.${name} COMMAND fuzz_replay_${name} ${telmony_fuzz_seeds})
endforeach()
