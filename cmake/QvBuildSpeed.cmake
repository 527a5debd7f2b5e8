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
