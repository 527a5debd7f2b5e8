# Build time. Most of a translation unit's time goes to parsing the same Qt, standard and test
# framework headers; these are precompiled once per tree and reused by every target:
#   qv_lib_pch   cmake/pch/qt_headers.h    the program's libraries and executables
#   qv_test_pch  cmake/pch/test_headers.h  the test programs and their shared objects
# A target reuses a donor's header only when its flags match the donor's (GCC checks them and
# falls back to the plain headers otherwise: -Winvalid-pch reports that), so every user gets the
# same compile options as its donor. Tests and benchmarks carry line tables only (-g1): enough for
# sanitizer reports and failure locations, and a quarter of their compile time.
# QV_PCH=OFF builds without precompiled headers.
option(QV_PCH "Precompile the common headers" ON)
set(QV_TEST_DEBUG_LEVEL -g1)
# The test library names each folder's build and source folders in macros, which would make the test header
# set differ between folders; the tests use GoogleTest's main and never that macro.
set(QV_TEST_PCH_OPTIONS -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)

function(qv_pch_donor name header)
  add_library(${name} OBJECT ${CMAKE_SOURCE_DIR}/cmake/pch/pch_donor.cpp)
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_precompile_headers(${name} PRIVATE ${header})
endfunction()

# A target reusing a donor's header compiles with the donor's macros and include folders (not its
# libraries: nothing more is linked), so the precompiled header is valid for it.
function(qv_reuse_pch target donor)
  target_precompile_headers(${target} REUSE_FROM ${donor})
  foreach(lib ${ARGN})
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:${lib},INTERFACE_COMPILE_DEFINITIONS>)
    target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:${lib},INTERFACE_COMPILE_OPTIONS>)
    target_include_directories(${target} SYSTEM PRIVATE $<TARGET_PROPERTY:${lib},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
endfunction()

# Called once every target exists: gives each C++ target under src/ the program's header set and
# each test target (also the shared test objects) the test set.
function(qv_use_precompiled_headers)
  if(NOT QV_PCH)
    return()
  endif()
  set(lib_headers Qt6::Widgets Qt6::Sql)
  set(test_headers Qt6::Widgets Qt6::Sql Qt6::Multimedia Qt6::Network Qt6::Test GTest::gtest GTest::gmock)
  qv_pch_donor(qv_lib_pch ${CMAKE_SOURCE_DIR}/cmake/pch/qt_headers.h ${lib_headers})
  qv_pch_donor(qv_test_pch ${CMAKE_SOURCE_DIR}/cmake/pch/test_headers.h ${test_headers})
  target_compile_options(qv_test_pch PRIVATE ${QV_TEST_DEBUG_LEVEL} ${QV_TEST_PCH_OPTIONS})
  qv_targets_under(${CMAKE_SOURCE_DIR}/src lib_targets)
  foreach(t ${lib_targets})
    qv_reuse_pch(${t} qv_lib_pch ${lib_headers})
  endforeach()
  if(BUILD_TESTING)
    qv_targets_under(${CMAKE_SOURCE_DIR}/tests test_targets)
    foreach(t ${test_targets})
      # Benchmarks do not link the test frameworks.
      if(NOT t MATCHES "_bench_")
        qv_reuse_pch(${t} qv_test_pch ${test_headers})
        target_compile_options(${t} PRIVATE ${QV_TEST_PCH_OPTIONS})
      endif()
    endforeach()
  endif()
endfunction()
