# The Qt backend's own promises, on Qt's offscreen platform (its own program: the core's tests link
# the headless backend, which defines the same functions).
add_executable(mirabo_qt_tests ${CMAKE_CURRENT_SOURCE_DIR}/qt/test_qt_backend.cpp)
target_link_libraries(mirabo_qt_tests PRIVATE mirabo_qt GTest::gtest)
gtest_discover_tests(mirabo_qt_tests
  DISCOVERY_MODE PRE_TEST
  PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 60 LABELS qt)

# The program itself over the Qt backend, where a freed menu is freed memory (built and run by the
# sanitizer run too).
add_executable(mirabo_qt_program_tests ${CMAKE_CURRENT_SOURCE_DIR}/qt/test_qt_program.cpp)
target_link_libraries(mirabo_qt_program_tests PRIVATE mirabo_core mirabo_qt GTest::gtest)
gtest_discover_tests(mirabo_qt_program_tests
  DISCOVERY_MODE PRE_TEST
  PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 60 LABELS qt)

# The desktop program end to end: each script in tests/qt starts it under a private X server (Xvfb),
# drives it with xdotool and reads its screen, settings file and sound output. A script skips
# (exit code 77) only when Xvfb is missing.
find_package(X11 REQUIRED)
add_executable(mirabo_wm_close ${CMAKE_CURRENT_SOURCE_DIR}/qt/wm_close.cpp)
target_link_libraries(mirabo_wm_close PRIVATE X11::X11)

file(GLOB MIRABO_QT_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/qt/*.sh)
list(REMOVE_ITEM MIRABO_QT_TESTS ${CMAKE_CURRENT_SOURCE_DIR}/qt/lib.sh)
foreach(script ${MIRABO_QT_TESTS})
  get_filename_component(name ${script} NAME_WE)
  add_test(NAME qt_${name} COMMAND ${CMAKE_COMMAND} -E env
    MIRABO_EXE=$<TARGET_FILE:mirabo> MIRABO_WM_CLOSE=$<TARGET_FILE:mirabo_wm_close>
    MIRABO_BUILD_DIR=${CMAKE_BINARY_DIR} CMAKE_COMMAND=${CMAKE_COMMAND} MIRABO_HOME_PAGE=${MIRABO_HOME_PAGE}
    bash ${script})
  set_tests_properties(qt_${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120 LABELS qt)
endforeach()
# Packing, lintian and dpkg's triggers take their time.
set_tests_properties(qt_package PROPERTIES TIMEOUT 400)
