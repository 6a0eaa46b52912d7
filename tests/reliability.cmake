# Reliability suites: the settings file under SIGKILL and under two writers at once, and (with
# MIRABO_FUZZ, clang only) the libFuzzer targets of tests/fuzz, which tools/fuzz.sh builds and runs.
add_executable(mirabo_settings_storm ${CMAKE_CURRENT_SOURCE_DIR}/settings_storm.cpp)
target_link_libraries(mirabo_settings_storm PRIVATE mirabo_core mirabo_headless)
target_compile_definitions(mirabo_settings_storm PRIVATE MIRABO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
add_test(NAME reliability_settings_kill_storm COMMAND mirabo_settings_storm kill-storm 300)
add_test(NAME reliability_settings_two_writers COMMAND mirabo_settings_storm two-writers 50)
# The same with writes queued for a worker thread, as the desktop program writes.
add_test(NAME reliability_settings_kill_storm_behind COMMAND mirabo_settings_storm kill-storm 150 behind)
add_test(NAME reliability_settings_two_writers_behind COMMAND mirabo_settings_storm two-writers 25 behind)
# Logging out (SIGTERM) while writes wait for another program's turn: they are written, then it ends.
add_test(NAME reliability_settings_term_while_queued COMMAND mirabo_settings_storm term-while-queued)
set_tests_properties(reliability_settings_kill_storm reliability_settings_two_writers
  reliability_settings_kill_storm_behind reliability_settings_two_writers_behind
  reliability_settings_term_while_queued PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600)

option(MIRABO_FUZZ "Build the libFuzzer targets in tests/fuzz (needs clang; see tools/fuzz.sh)" OFF)
if(MIRABO_FUZZ)
  file(GLOB MIRABO_FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/fuzz_*.cpp)
  foreach(source ${MIRABO_FUZZ_SOURCES})
    get_filename_component(name ${source} NAME_WE)
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE mirabo_core mirabo_headless)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  endforeach()
endif()
