# Helpers that give every target of ours the same shape.
include(GoogleTest)

# Compile options for our own code: all warnings, no warnings tolerated by review.
function(tolvane_compile_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(TOLVANE_OWN_SANITIZE_OPTIONS)
    target_compile_options(${target} PRIVATE ${TOLVANE_OWN_SANITIZE_OPTIONS})
  endif()
endfunction()

# tolvane_module(<target> [DEPS <libs...>])
# One static library from every .cpp below the calling folder. Headers are
# included from the repository root: #include "platform/MainLoop.h".
function(tolvane_module target)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    # A module with no code yet: others may already link it.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  tolvane_compile_options(${target})
endfunction()

# tolvane_test(<source.cpp> LIBS <libs...> [LABELS <labels...>] [NAME <name>])
# One GoogleTest program per test file, run with a private HOME and XDG folders
# (tests/support/TestMain.cpp) so that no test touches the user's files.
function(tolvane_test source)
  cmake_parse_arguments(ARG "" "NAME;TIMEOUT" "LIBS;LABELS;DEPENDS" ${ARGN})
  if(NOT IS_ABSOLUTE "${source}")
    set(source "${CMAKE_CURRENT_SOURCE_DIR}/${source}")
  endif()
  if(NOT EXISTS "${source}")
    # Several people build one work tree at once: a suite whose file is still
    # being written is left out locally, but never in CI.
    if("$ENV{CI}" STREQUAL "true")
      message(FATAL_ERROR "test source missing: ${source}")
    endif()
    message(WARNING "test source missing, suite left out: ${source}")
    return()
  endif()
  if(ARG_NAME)
    set(name ${ARG_NAME})
  else()
    get_filename_component(name "${source}" NAME_WE)
  endif()
  add_executable(${name} "${source}")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} tolvane_test_support)
  tolvane_compile_options(${name})
  if(ARG_DEPENDS)
    add_dependencies(${name} ${ARG_DEPENDS})
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * ${TOLVANE_TEST_TIME_SCALE}")
  # One value per property: test discovery flattens the property list, so a
  # two-entry ENVIRONMENT would turn its second entry into a property name and
  # lose every property after it (LABELS among them).
  set(properties TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "TOLVANE_TEST_DATA=${CMAKE_BINARY_DIR}/test-data"
    ENVIRONMENT_MODIFICATION "TOLVANE_SOURCE_DIR=set:${PROJECT_SOURCE_DIR}")
  if(ARG_LABELS)
    list(APPEND properties LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${properties})
endfunction()

# tolvane_openfst_test(<source.cpp> ...): as tolvane_test, for a test file that
# includes OpenFst's headers, which need C++17.
function(tolvane_openfst_test source)
  tolvane_test(${source} ${ARGN})
  get_filename_component(name "${source}" NAME_WE)
  if(TARGET ${name})
    set_target_properties(${name} PROPERTIES CXX_STANDARD 17)
    target_link_libraries(${name} PRIVATE OpenFst::fst)
  endif()
endfunction()
