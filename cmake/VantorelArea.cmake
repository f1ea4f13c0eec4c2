# vantorel_area(<area> [DEPS targets...] [PUBLIC_DEPS targets...]
#               [MODEL_DEPS targets...] [VIEWS_DEPS targets...] [TEST_DEPS targets...])
#
# Builds the area folder into the static library `vantorel_<area>` from every
# .cpp below it except *_test.cpp and the area's main.cpp, and (when tests are
# on) every *_test.cpp into one GoogleTest executable `<area>_tests`, whose
# cases ctest runs one by one.
#
# Each library shows only its own headers, and a file sees the headers of the
# libraries its target links and of what those pass on: an include of an area
# the target does not link fails to compile. Areas of ours listed in DEPS are
# linked privately (the area's code uses them); those whose types appear in
# the area's own headers go in PUBLIC_DEPS, so its users see them too. Other
# libraries (Qt, the system's) are passed on to users as they are.
#
# An area may keep its plain value types (settings and records with their JSON
# coding and pure helpers) in a `model/` subfolder. That folder becomes its own
# library `vantorel_<area>_model`, linked only to core (plus MODEL_DEPS), so a
# service lower on the road can use the values without depending on the area's
# services.
#
# A service area that owns a picker or panel keeps those widgets in a `views/`
# subfolder. It becomes the library `vantorel_<area>_views` (the area's library,
# Qt Widgets and VIEWS_DEPS, such as vantorel_ui), so the service library
# itself, which the analysis run links, stays free of widgets. Its tests join
# the area's test executable; the screens that show the widgets link it.
function(_vantorel_split_sources dir out_sources out_tests)
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h ${dir}/*.qrc)
  set(tests ${all})
  list(FILTER all EXCLUDE REGEX "_test\\.cpp$")
  list(FILTER tests INCLUDE REGEX "_test\\.cpp$")
  set(${out_sources} ${all} PARENT_SCOPE)
  set(${out_tests} ${tests} PARENT_SCOPE)
endfunction()

# Makes <headers> (paths below <dir>) visible to <target> and its users as
# "<area>/<path>", through links in a folder of the build tree that holds
# nothing else; a header removed from the sources leaves no stale link.
function(_vantorel_expose_headers target area dir headers)
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${root})
  foreach(header IN LISTS headers)
    file(RELATIVE_PATH relative ${dir} ${header})
    get_filename_component(folder ${root}/${area}/${relative} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(CREATE_LINK ${header} ${root}/${area}/${relative} SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# Splits <deps> into our libraries (vantorel_<area>, _model, _views) and the rest.
function(_vantorel_split_deps deps out_ours out_others)
  set(ours)
  set(others)
  foreach(dep IN LISTS deps)
    set(mine FALSE)
    foreach(area IN LISTS VANTOREL_AREAS)
      if(dep MATCHES "^vantorel_${area}(_model|_views)?$")
        set(mine TRUE)
      endif()
    endforeach()
    if(mine OR dep STREQUAL "vantorel_testing" OR dep STREQUAL "vantorel_testing_talk")
      list(APPEND ours ${dep})
    else()
      list(APPEND others ${dep})
    endif()
  endforeach()
  set(${out_ours} ${ours} PARENT_SCOPE)
  set(${out_others} ${others} PARENT_SCOPE)
endfunction()

# The place of a library of ours on the road of road.txt (-1 when it is not
# one of ours): its area's line, or the line of "<area>/views" for a views
# library that has one. A views library without a line of its own sits with
# the shared controls, which it may use.
function(_vantorel_road_rank library out)
  set(rank -1)
  foreach(area IN LISTS VANTOREL_AREAS)
    if(library MATCHES "^vantorel_${area}(_model|_views)?$")
      set(kind "${CMAKE_MATCH_1}")
      list(FIND VANTOREL_ROAD ${area} rank)
      if(kind STREQUAL "_views")
        list(FIND VANTOREL_ROAD ${area}/views views_rank)
        list(FIND VANTOREL_ROAD ui ui_rank)
        if(views_rank GREATER -1)
          set(rank ${views_rank})
        elseif(ui_rank GREATER rank)
          set(rank ${ui_rank})
        endif()
      endif()
    endif()
  endforeach()
  set(${out} ${rank} PARENT_SCOPE)
endfunction()

# Refuses to configure when <library> links one of our libraries that sits
# above it on the road: every dependency points down. An area's plain values
# in `model/` may be used from anywhere.
function(_vantorel_check_road library deps)
  _vantorel_road_rank(${library} own)
  foreach(dep IN LISTS deps)
    if(NOT dep MATCHES "^vantorel_" OR dep STREQUAL library OR dep MATCHES "_model$")
      continue()
    endif()
    _vantorel_road_rank(${dep} rank)
    if(rank GREATER own)
      message(FATAL_ERROR
        "${library} links ${dep}, which sits above it on the road of road.txt: "
        "dependencies point down the road only")
    endif()
  endforeach()
endfunction()

function(vantorel_area area)
  cmake_parse_arguments(ARG "" "" "DEPS;PUBLIC_DEPS;MODEL_DEPS;VIEWS_DEPS;TEST_DEPS" ${ARGN})
  _vantorel_split_deps("${ARG_DEPS}" private_deps external_deps)
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  _vantorel_split_sources(${dir} sources tests)
  list(FILTER sources EXCLUDE REGEX "/${area}/main\\.cpp$")

  set(lib vantorel_${area})
  _vantorel_check_road(${lib} "${ARG_DEPS};${ARG_PUBLIC_DEPS}")
  _vantorel_check_road(vantorel_${area}_model "${ARG_MODEL_DEPS}")
  _vantorel_check_road(vantorel_${area}_views "${ARG_VIEWS_DEPS}")
  set(model_lib)
  if(IS_DIRECTORY ${dir}/model)
    list(FILTER sources EXCLUDE REGEX "/${area}/model/")
    _vantorel_split_sources(${dir}/model model_sources model_tests)
    set(model_lib vantorel_${area}_model)
    list(APPEND tests ${model_tests})
    set(model_compiled ${model_sources})
    list(FILTER model_compiled INCLUDE REGEX "\\.cpp$")
    if(model_compiled)
      add_library(${model_lib} STATIC ${model_sources})
      target_compile_options(${model_lib} PRIVATE -Wall -Wextra -Werror)
      target_link_libraries(${model_lib} PUBLIC vantorel_core Qt6::Core Qt6::Gui ${ARG_MODEL_DEPS})
    else()
      add_library(${model_lib} INTERFACE)
      target_link_libraries(${model_lib} INTERFACE vantorel_core Qt6::Core Qt6::Gui ${ARG_MODEL_DEPS})
    endif()
    set(model_headers ${model_sources})
    list(FILTER model_headers INCLUDE REGEX "\\.h$")
    _vantorel_expose_headers(${model_lib} ${area} ${dir} "${model_headers}")
  endif()

  set(views_sources)
  set(views_tests)
  if(IS_DIRECTORY ${dir}/views)
    list(FILTER sources EXCLUDE REGEX "/${area}/views/")
    list(FILTER tests EXCLUDE REGEX "/${area}/views/")
    _vantorel_split_sources(${dir}/views views_sources views_tests)
  endif()

  list(FILTER sources INCLUDE REGEX "\\.cpp$|\\.h$|\\.qrc$")
  set(compiled ${sources})
  list(FILTER compiled INCLUDE REGEX "\\.cpp$")
  if(compiled)
    add_library(${lib} STATIC ${sources})
    target_compile_options(${lib} PRIVATE -Wall -Wextra -Werror)
    target_link_libraries(${lib} PUBLIC ${model_lib} ${ARG_PUBLIC_DEPS} ${external_deps}
                          PRIVATE ${private_deps})
  else()
    # An area with no code yet still exists as a target so others can link it.
    add_library(${lib} INTERFACE)
    target_link_libraries(${lib} INTERFACE ${model_lib} ${ARG_PUBLIC_DEPS} ${external_deps})
  endif()
  set(headers ${sources})
  list(FILTER headers INCLUDE REGEX "\\.h$")
  _vantorel_expose_headers(${lib} ${area} ${dir} "${headers}")

  set(views_lib)
  if(views_sources)
    set(views_lib vantorel_${area}_views)
    add_library(${views_lib} STATIC ${views_sources})
    set(views_headers ${views_sources})
    list(FILTER views_headers INCLUDE REGEX "\\.h$")
    _vantorel_expose_headers(${views_lib} ${area} ${dir} "${views_headers}")
    target_compile_options(${views_lib} PRIVATE -Wall -Wextra -Werror)
    target_link_libraries(${views_lib} PUBLIC ${lib} Qt6::Widgets ${ARG_VIEWS_DEPS})
    list(APPEND tests ${views_tests})
  endif()

  if(VANTOREL_BUILD_TESTS AND tests)
    # Qt's own test macros (QVERIFY, QCOMPARE, QTRY_*) only return from the
    # function when they fail; under GoogleTest the case then passes silently.
    # Wait with ASSERT_TRUE(QTest::qWaitFor(...)) and check with GoogleTest.
    foreach(test_source IN LISTS tests)
      file(STRINGS ${test_source} qt_checks REGEX "(QVERIFY|QCOMPARE|QTRY_[A-Z_]+)\\(")
      if(qt_checks)
        message(FATAL_ERROR "${test_source} uses Qt's test macros, which cannot fail a GoogleTest case: ${qt_checks}")
      endif()
    endforeach()
    set(exe ${area}_tests)
    add_executable(${exe} ${tests})
    target_compile_options(${exe} PRIVATE -Wall -Wextra -Werror ${VANTOREL_TEST_COMPILE_OPTIONS})
    # A test may use what its area uses.
    target_link_libraries(${exe} PRIVATE ${lib} ${views_lib} ${private_deps} vantorel_testing
                          ${ARG_TEST_DEPS})
    gtest_discover_tests(${exe}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 900)
  endif()
endfunction()
