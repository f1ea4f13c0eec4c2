# vantorel_area(<area> [DEPS targets...] [TEST_DEPS targets...])
#
# Builds the area folder into the static library `vantorel_<area>` from every
# .cpp below it except *_test.cpp, and (when tests are on) every *_test.cpp
# into one GoogleTest executable `<area>_tests`, whose cases ctest runs one by one.
function(vantorel_area area)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  set(tests ${sources})
  list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
  list(FILTER sources EXCLUDE REGEX "/${area}/main\\.cpp$")
  list(FILTER tests INCLUDE REGEX "_test\\.cpp$")

  set(lib vantorel_${area})
  add_library(${lib} STATIC ${sources})
  target_include_directories(${lib} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${lib} PRIVATE -Wall -Wextra -Werror)
  target_link_libraries(${lib} PUBLIC ${ARG_DEPS})

  if(VANTOREL_BUILD_TESTS AND tests)
    set(exe ${area}_tests)
    add_executable(${exe} ${tests})
    target_compile_options(${exe} PRIVATE -Wall -Wextra -Werror)
    target_link_libraries(${exe} PRIVATE ${lib} vantorel_testing ${ARG_TEST_DEPS})
    gtest_discover_tests(${exe}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600)
  endif()
endfunction()
