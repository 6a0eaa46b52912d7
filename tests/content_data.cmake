# The shipped word list and grammars are built from their UTF-8 sources; this keeps them from drifting.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME content_data_matches_sources
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/build_content.py --check
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  # The colour-naming grammar may name only the eight ink colours: a source with ピンク is refused.
  add_test(NAME content_colour_grammar_refuses_other_colours
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/build_content.py
            --grammar ${CMAKE_SOURCE_DIR}/tests/content/色.kiv.txt
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(content_colour_grammar_refuses_other_colours PROPERTIES
    PASS_REGULAR_EXPRESSION "'ピンク' is not the name of one of the eight ink colours")
else()
  add_test(NAME content_data_matches_sources
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/skip.sh "no Python 3 to check the shipped data against its sources")
  set_tests_properties(content_data_matches_sources PROPERTIES SKIP_RETURN_CODE 77)
endif()
