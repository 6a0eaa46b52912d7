# The Windows program: cross-built with mingw-w64 and run under Wine on a private X server, then the
# same scenes drawn by the Win32 backend (under Wine) and the headless backend held against each
# other. Both are skipped, with a message, where the mingw-w64 compiler or wine64 cannot run.
option(MIRABO_WINE_TESTS "Cross-build the Windows program and test it under Wine" ON)
if(NOT MIRABO_WINE_TESTS)
  return()
endif()
set(MIRABO_WINE_WORK ${CMAKE_BINARY_DIR}/win32-wine)

add_test(NAME win32_program_under_wine
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/win32/run_wine_test.sh ${CMAKE_SOURCE_DIR} ${MIRABO_WINE_WORK})
set_tests_properties(win32_program_under_wine PROPERTIES
  SKIP_RETURN_CODE 77 TIMEOUT 900 FIXTURES_SETUP win32_scenes)

add_executable(mirabo_scenes_headless win32/scenes.cpp win32/scenes_headless.cpp)
target_link_libraries(mirabo_scenes_headless PRIVATE mirabo_core mirabo_headless)
add_test(NAME win32_scenes_match_headless
  COMMAND mirabo_scenes_headless ${MIRABO_WINE_WORK}/scenes ${MIRABO_WINE_WORK}/headless-scenes)
set_tests_properties(win32_scenes_match_headless PROPERTIES
  SKIP_RETURN_CODE 77 TIMEOUT 120 FIXTURES_REQUIRED win32_scenes ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

# The settings file for a user whose name Shift-JIS cannot spell, on a non-Japanese system; it uses
# the cross build of the test above.
add_test(NAME win32_settings_under_wine
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/win32/settings_wine.sh ${CMAKE_SOURCE_DIR} ${MIRABO_WINE_WORK})
set_tests_properties(win32_settings_under_wine PROPERTIES
  SKIP_RETURN_CODE 77 TIMEOUT 600 FIXTURES_REQUIRED win32_scenes)
