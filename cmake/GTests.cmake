# Linked into every test executable and fuzz target: the process runs on a new empty root of its
# own (stand-in drive C, registry, side stores, named objects, temporary folder), removed at exit.
add_library(gtestroot OBJECT ${PROJECT_SOURCE_DIR}/framework/core/tests/GTestRoot.cpp)

# g_add_test(<name> [XVFB] LABEL <layer> SOURCES <files...> LIBS <targets...>)
# One executable per suite, registered as one CTest test that runs all its cases:
# under Wine every process start costs seconds, so cases are never split into processes.
# XVFB (native Qt suites that need real windows): each run gets an X server of its own
# (1280x1024x24, cmake/xvfb-test.sh).
function(g_add_test name)
  cmake_parse_arguments(T "XVFB" "LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} gtestroot GTest::gmock GTest::gtest_main)
  if(NOT WIN32)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/compat/win32/include)
  endif()
  if(T_XVFB)
    add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/cmake/xvfb-test.sh $<TARGET_FILE:${name}> --gtest_brief=1)
  else()
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABEL}" TIMEOUT 600)
  if(WIN32)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine)
  endif()
endfunction()

# Under Wine the prefix is made once in the build tree and one wineserver serves the whole run.
if(WIN32 AND CMAKE_CROSSCOMPILING)
  add_test(NAME wine-start COMMAND ${PROJECT_SOURCE_DIR}/cmake/wine-server.sh start)
  add_test(NAME wine-stop COMMAND ${PROJECT_SOURCE_DIR}/cmake/wine-server.sh stop)
  set_tests_properties(wine-start PROPERTIES FIXTURES_SETUP wine LABELS wine)
  set_tests_properties(wine-stop PROPERTIES FIXTURES_CLEANUP wine LABELS wine)
endif()

# g_pass_program_path(<test> <program> <macro>)
# Builds <program> before <test> and passes its path to the test's code as <macro>, in the form
# the test process sees (Wine shows the host's root as drive Z:).
function(g_pass_program_path test program macro)
  add_dependencies(${test} ${program})
  if(WIN32)
    set(path "Z:$<TARGET_FILE:${program}>")
  else()
    set(path "$<TARGET_FILE:${program}>")
  endif()
  target_compile_definitions(${test} PRIVATE ${macro}="${path}")
endfunction()
