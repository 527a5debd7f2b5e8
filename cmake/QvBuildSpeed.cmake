# Build time. Most of a test program's compile time goes to parsing headers, to debug information
# and to the sanitizers' instrumentation, not to the code itself:
# - tests and benchmarks carry line tables only (-g1): enough for failure locations, backtraces
#   and sanitizer reports, and about half of a test program's compile time;
# - a test's own code is optimised lightly (-O1; the libraries it tests keep the tree's level):
#   test bodies are long straight lines of checks that -O2 spends time on for nothing;
# - the sanitizer tree compiles the libraries at -O1 with line tables, the level sanitizer builds
#   are usually run at (reports keep exact frames), and the tests' own code at -O0: instrumenting
#   optimised test bodies took twice the time of the plain ones, and their run time is in the
#   libraries they call;
# - programs link with lld when it is installed: a test program's link takes a fifth of the time
#   of the default linker.
# The program's own tree keeps the build type's flags (-O2 -g).
# - the test programs share one set of precompiled Qt and GoogleTest headers, made once per tree
#   (cmake/QvTest.cmake): a test file then compiles in a little over half the time. The libraries
#   do without: compiled in batches, they parse the headers once per batch already.
set(QV_TEST_COMPILE_OPTIONS -O1 -g1)
# Benchmarks measure their own loops too: they keep the tree's optimisation.
set(QV_BENCH_COMPILE_OPTIONS -g1)
if(QV_SANITIZE)
  add_compile_options(-O1 -g1)
  set(QV_TEST_COMPILE_OPTIONS -O0 -g1)
endif()
# Debug information is stored compressed, in the objects and in the programs: a tree holds about
# two hundred test programs that each link most of the libraries, and uncompressed line tables made
# the two trees of a test run (plain and sanitizer) fill a small disk.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-gz QV_HAS_GZ)
if(QV_HAS_GZ)
  add_compile_options(-gz)
  add_link_options(-gz)
endif()
option(QV_LLD "Link with lld when it is installed" ON)
if(QV_LLD)
  find_program(QV_LD_LLD ld.lld)
  if(QV_LD_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# The program's libraries compile their sources in batches of eight (one translation unit per
# batch), so the Qt headers are parsed once per batch instead of once per file. Called once every
# target exists. QV_UNITY=OFF compiles file by file.
option(QV_UNITY "Compile the program's libraries in batches" ON)
function(qv_batch_library_sources)
  if(NOT QV_UNITY)
    return()
  endif()
  qv_targets_under(${CMAKE_SOURCE_DIR} targets)
  foreach(t ${targets})
    get_target_property(dir ${t} SOURCE_DIR)
    if(dir MATCHES "^${CMAKE_SOURCE_DIR}/src(/|$)")
      set_target_properties(${t} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    endif()
  endforeach()
endfunction()
