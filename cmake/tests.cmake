# Page logic and page-screen tests: every *.test.js below tests/web and tests/packs is one ctest
# entry run by node's test runner, so new test files need no build change.
find_program(NODE_EXECUTABLE node REQUIRED)
file(GLOB_RECURSE NX_NODE_TESTS CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/tests/web/*.test.js
  ${CMAKE_SOURCE_DIR}/tests/packs/*.test.js)
foreach(test_file IN LISTS NX_NODE_TESTS)
  file(RELATIVE_PATH test_name ${CMAKE_SOURCE_DIR} ${test_file})
  add_test(NAME ${test_name}
    COMMAND ${NODE_EXECUTABLE} --test --test-reporter=spec ${test_file}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(${test_name} PROPERTIES ENVIRONMENT "NX_BUILD_DIR=${CMAKE_BINARY_DIR}" TIMEOUT 900)
endforeach()
