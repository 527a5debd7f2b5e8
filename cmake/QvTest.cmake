# qv_add_test(<name> SOURCES <files...> LIBS <targets...> [X11])
#   Builds one GoogleTest program (with the shared tests/test_main.cpp) and registers it with
#   ctest. Without X11 it runs on Qt's offscreen platform; with X11 it runs on its own Xvfb
#   display with openbox (tests/run-x11.sh). The module-state file of every library the program
#   links (property QV_TEST_STATE, set in tests/state/CMakeLists.txt) is linked into it, so
#   test_main.cpp can save and restore that state around each test.
# qv_add_benchmark(<name> SOURCES <files...> LIBS <targets...>)
#   Builds a Google Benchmark program into build/bench, with the pinyin table next to it as the
#   program ships it (the main window loads it at start and reports its absence in a box); ctest
#   does not run it.
# qv_add_tests(LIBS <targets...> [SUPPORT <files...>] TESTS <stems...> [BENCHMARKS <stems...>])
#   The listed test_*.cpp of the calling folder, each registered with ctest as <folder>_<stem>
#   (test_x11_* run under Xvfb, each on a display of its own), with the folder's support files;
#   likewise one program per bench_*.cpp. The test files of one call share their libraries, so
#   they are linked into one program, <folder>_tests_<first stem without "test_">, and each ctest
#   test runs that program with --qv_test_file=<stem>.cpp: only the tests written in that file run,
#   in a process of their own, as when every file was a program. A call with one test file builds
#   the program <folder>_<stem>. qv_test_program(<var> <ctest name>) names the program that holds
#   a test, for the calls that add a definition or a dependency to it.
set(QV_TEST_MAIN ${CMAKE_SOURCE_DIR}/tests/test_main.cpp)
# Shared precompiled headers of the test programs (QV_TEST_PCH, tests/test_pch.h): the Qt and
# GoogleTest headers nearly every test file includes, compiled once per tree (a test file spends
# about half its compile time parsing them). The compiler uses them only where a compile's macros
# are those they were made with, so every test file gets the same definitions, whatever its program
# links: the Qt modules' names (read by the Qt headers only) and the program's version, without the
# test-data folders Qt's test library defines per folder (read by QTEST_MAIN, which no test uses).
option(QV_TEST_PCH "Precompile the test programs' common headers once per tree" ON)
set(QV_TEST_DEFINITIONS QT_CORE_LIB QT_GUI_LIB QT_WIDGETS_LIB QT_SQL_LIB QT_TESTLIB_LIB QT_NETWORK_LIB
  QT_MULTIMEDIA_LIB GTEST_HAS_PTHREAD=1 $<TARGET_PROPERTY:qv_app,INTERFACE_COMPILE_DEFINITIONS>)

# What every compile of test code shares: options, definitions, the tests folder, the headers.
function(qv_test_compile target)
  target_compile_options(${target} PRIVATE ${QV_TEST_COMPILE_OPTIONS} -UQT_TESTCASE_SOURCEDIR -UQT_TESTCASE_BUILDDIR)
  target_compile_definitions(${target} PRIVATE ${QV_TEST_DEFINITIONS})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  qv_moc_only_if_needed(${target})
  if(QV_TEST_PCH)
    if(target STREQUAL qv_test_main)
      target_precompile_headers(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/test_pch.h)
    else()
      target_precompile_headers(${target} REUSE_FROM qv_test_main)
    endif()
  endif()
endfunction()

# Test code rarely declares its own QObject classes: the meta-object compiler runs only for the
# targets whose sources do (it costs a step and a compile per target otherwise).
function(qv_moc_only_if_needed target)
  get_target_property(sources ${target} SOURCES)
  foreach(source ${sources})
    get_filename_component(path ${source} ABSOLUTE)
    file(STRINGS ${path} uses REGEX "Q_OBJECT|Q_GADGET|\\.moc\"")
    if(uses)
      return()
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
endfunction()

# Every target `lib` links, directly or through others (our own targets only).
function(qv_linked_targets out)
  set(pending ${ARGN})
  set(seen "")
  while(pending)
    list(POP_FRONT pending t)
    if(t MATCHES "^\\$<LINK_ONLY:(.*)>$")
      set(t ${CMAKE_MATCH_1})
    endif()
    if(NOT TARGET ${t} OR t IN_LIST seen)
      continue()
    endif()
    get_target_property(imported ${t} IMPORTED)
    if(imported)
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(links ${t} INTERFACE_LINK_LIBRARIES)
    if(links)
      list(APPEND pending ${links})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# The shared main and each library's state file are compiled once, as object libraries that every
# test program links, instead of once per program.
function(qv_test_main_objects out)
  if(NOT TARGET qv_test_main)
    add_library(qv_test_main OBJECT ${QV_TEST_MAIN})
    # qv_app: the application object's error report (ui/common/guarded_application.h).
    target_link_libraries(qv_test_main PRIVATE GTest::gtest Qt6::Widgets Qt6::Sql Qt6::Test PUBLIC qv_app)
    qv_test_compile(qv_test_main)
  endif()
  set(${out} qv_test_main PARENT_SCOPE)
endfunction()

function(qv_test_state_objects lib state out)
  set(objects ${lib}_test_state)
  if(NOT TARGET ${objects})
    add_library(${objects} OBJECT ${state})
    target_link_libraries(${objects} PRIVATE ${lib} GTest::gtest Qt6::Widgets Qt6::Sql Qt6::Test)
    qv_test_compile(${objects})
  endif()
  set(${out} ${objects} PARENT_SCOPE)
endfunction()

# The program of one or more test files: the shared main, the state files of what it links.
function(qv_test_program_target name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  qv_linked_targets(linked ${T_LIBS})
  qv_test_main_objects(main_objects)
  set(state_objects "")
  set(state_libs "")
  foreach(lib ${linked})
    get_target_property(state ${lib} QV_TEST_STATE)
    if(state)
      qv_test_state_objects(${lib} ${state} objects)
      list(APPEND state_objects ${objects})
    endif()
    get_target_property(state_lib ${lib} QV_TEST_STATE_LIBS)
    if(state_lib)
      list(APPEND state_libs ${state_lib})
    endif()
  endforeach()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${main_objects} ${state_objects} ${T_LIBS} ${state_libs}
    GTest::gtest GTest::gmock Qt6::Widgets Qt6::Sql Qt6::Test)
  qv_test_compile(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endfunction()

# Registers the ctest test <name> running <program> with <args>, under Xvfb with X11.
function(qv_register_test name program)
  cmake_parse_arguments(T "X11" "" "ARGS" ${ARGN})
  set_property(GLOBAL PROPERTY QV_TEST_PROGRAM_${name} ${program})
  if(T_X11)
    add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/tests/run-x11.sh $<TARGET_FILE:${program}> ${T_ARGS})
    set_tests_properties(${name} PROPERTIES LABELS x11 TIMEOUT 300
      ENVIRONMENT "QV_SOURCE_DIR=${CMAKE_SOURCE_DIR};QV_PROGRAM_DIR=${QV_PROGRAM_DIR}")
  else()
    add_test(NAME ${name} COMMAND $<TARGET_FILE:${program}> ${T_ARGS})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QV_SOURCE_DIR=${CMAKE_SOURCE_DIR};QV_PROGRAM_DIR=${QV_PROGRAM_DIR}")
  endif()
endfunction()

function(qv_add_test name)
  cmake_parse_arguments(T "X11" "" "SOURCES;LIBS" ${ARGN})
  qv_test_program_target(${name} SOURCES ${T_SOURCES} LIBS ${T_LIBS})
  set(x11 "")
  if(T_X11)
    set(x11 X11)
  endif()
  qv_register_test(${name} ${name} ${x11})
endfunction()

# The program target that runs the ctest test <test>.
function(qv_test_program out test)
  get_property(program GLOBAL PROPERTY QV_TEST_PROGRAM_${test})
  if(NOT program)
    message(FATAL_ERROR "qv_test_program: no test named ${test}")
  endif()
  set(${out} ${program} PARENT_SCOPE)
endfunction()

function(qv_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT QV_BENCHMARKS)
    return()
  endif()
  add_executable(${name} ${B_SOURCES})
  target_compile_options(${name} PRIVATE ${QV_BENCH_COMPILE_OPTIONS})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark Qt6::Widgets)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  qv_moc_only_if_needed(${name})
  add_dependencies(${name} pylib)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${QV_PROGRAM_DIR}/pylib.dll ${CMAKE_BINARY_DIR}/bench/pylib.dll
    VERBATIM)
endfunction()

function(qv_add_tests)
  cmake_parse_arguments(G "" "" "LIBS;SUPPORT;TESTS;BENCHMARKS" ${ARGN})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" prefix "${rel}")
  list(LENGTH G_TESTS count)
  if(count EQUAL 1)
    set(x11 "")
    if(G_TESTS MATCHES "^test_x11_")
      set(x11 X11)
    endif()
    qv_add_test(${prefix}_${G_TESTS} ${x11} SOURCES ${G_TESTS}.cpp ${G_SUPPORT} LIBS ${G_LIBS})
  elseif(count GREATER 1)
    list(GET G_TESTS 0 first)
    string(REGEX REPLACE "^test_" "" first "${first}")
    set(program ${prefix}_tests_${first})
    list(TRANSFORM G_TESTS APPEND .cpp OUTPUT_VARIABLE sources)
    qv_test_program_target(${program} SOURCES ${sources} ${G_SUPPORT} LIBS ${G_LIBS})
    foreach(stem ${G_TESTS})
      set(x11 "")
      if(stem MATCHES "^test_x11_")
        set(x11 X11)
      endif()
      qv_register_test(${prefix}_${stem} ${program} ${x11} ARGS --qv_test_file=${stem}.cpp)
    endforeach()
  endif()
  foreach(stem ${G_BENCHMARKS})
    qv_add_benchmark(${prefix}_${stem} SOURCES ${stem}.cpp ${G_SUPPORT} LIBS ${G_LIBS})
  endforeach()
endfunction()
