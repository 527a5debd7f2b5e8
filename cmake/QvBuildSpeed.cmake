# Build time. Most of a test program's compile time goes to debug information and to the
# sanitizers' instrumentation, not to the code itself:
# - tests and benchmarks carry line tables only (-g1): enough for failure locations, backtraces
#   and sanitizer reports, and about half of a test program's compile time;
# - the sanitizer tree compiles everything at -O1 with line tables: the level sanitizer builds are
#   usually run at (reports keep exact frames), a third less compile time than -O2 with full
#   debug information.
# The program's own tree keeps the build type's flags (-O2 -g).
# (Precompiled headers were measured as well: GCC's precompiled Qt and test headers are about
# 240 MB, and loading them cost as much as parsing the headers saved.)
set(QV_TEST_DEBUG_LEVEL -g1)
if(QV_SANITIZE)
  add_compile_options(-O1 -g1)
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
