# What a build costs: debug information and the linker.
#
# Every build folder keeps line tables only: backtraces, sanitizer reports
# and debuggers still name file and line, at a fraction of the compile and
# link time and the disk that full debug information takes. A Debug build
# keeps full debug information.
if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options(-gline-tables-only)
  else()
    add_compile_options(-g1)
  endif()
endif()

# mold links our many programs several times faster than the default linker.
find_program(TOLVANE_MOLD mold)
if(TOLVANE_MOLD)
  add_link_options(-fuse-ld=mold)
endif()
