# What the program opens when it ends, in the configured build (the test program) and in a build
# with an address: a small test program of its own, which builds again only the address's object.
target_sources(mirabo_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/exit_page.cpp)
set_property(SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/exit_page.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  "CONFIGURED_HOME_PAGE=\"${MIRABO_HOME_PAGE}\"")

set(MIRABO_TEST_HOME_PAGE "https://example.org/mirabo/")
add_executable(mirabo_home_page_tests ${CMAKE_CURRENT_SOURCE_DIR}/exit_page.cpp
  ${CMAKE_SOURCE_DIR}/app/home_page.cpp)
target_link_libraries(mirabo_home_page_tests PRIVATE mirabo_core mirabo_headless GTest::gtest GTest::gtest_main)
target_compile_definitions(mirabo_home_page_tests PRIVATE MIRABO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  MIRABO_HOME_PAGE="${MIRABO_TEST_HOME_PAGE}" TEST_HOME_PAGE="${MIRABO_TEST_HOME_PAGE}")
gtest_discover_tests(mirabo_home_page_tests
  DISCOVERY_MODE PRE_TEST
  PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 60)
