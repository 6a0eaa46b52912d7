# The shipped word list and grammars are built from their UTF-8 sources; this keeps them from drifting.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME content_data_matches_sources
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/build_content.py --check
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
endif()
