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
  tolvane_unity_build(${target} "${CMAKE_CURRENT_SOURCE_DIR}")
endfunction()

# Test programs. A folder's CMakeLists.txt names its test files with
# tolvane_test(); the files are gathered into one program per module folder
# (the first two folders below tests/, say tests/app/Core or
# tests/TessaroAudio/ASR) and per set of labels, and tolvane_add_test_programs()
# builds those programs once every folder has been read. Every test keeps its
# own CTest name (Suite.Test, found by GoogleTest discovery) and its labels;
# CTest still runs each test in a process of its own. A few large programs
# instead of one per file spare the build hundreds of links. Test files are
# compiled without optimisation (-O0): optimising the test bodies' assertions
# takes a tenth of their compile time and saves the tests next to nothing,
# while the code under test is built as the product is.
#
# tolvane_test(<source.cpp> LIBS <libs...> [LABELS <labels...>] [TIMEOUT <s>]
#              [DEPENDS <targets...>] [DEFINITIONS <definitions...>] [CXX_STANDARD 17])
# DEFINITIONS apply to this file alone; CXX_STANDARD 17 puts the file in a
# program of its own kind (OpenFst's headers need C++17).
function(tolvane_test source)
  cmake_parse_arguments(ARG "" "TIMEOUT;CXX_STANDARD" "LIBS;LABELS;DEPENDS;DEFINITIONS" ${ARGN})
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
  file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}/tests" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(REPLACE "/" ";" parts "${folder}")
  list(LENGTH parts depth)
  if(depth GREATER 2)
    list(SUBLIST parts 0 2 parts)
  endif()
  list(JOIN parts "_" program)
  string(REPLACE "-" "_" program "${program}")
  set(labels ${ARG_LABELS})
  list(SORT labels)
  foreach(label ${labels})
    string(APPEND program "_${label}")
  endforeach()
  if(ARG_CXX_STANDARD)
    string(APPEND program "_cxx${ARG_CXX_STANDARD}")
  endif()
  set(program "${program}_tests")

  set_property(GLOBAL APPEND PROPERTY TOLVANE_TEST_PROGRAMS ${program})
  set_property(GLOBAL APPEND PROPERTY TOLVANE_TEST_${program}_SOURCES "${source}")
  set_property(GLOBAL APPEND PROPERTY TOLVANE_TEST_${program}_LIBS ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY TOLVANE_TEST_${program}_DEPENDS ${ARG_DEPENDS})
  # The labels in the caller's order: test discovery keeps only the first of
  # a list (see tolvane_add_test_programs), as it always has.
  set_property(GLOBAL PROPERTY TOLVANE_TEST_${program}_LABELS ${ARG_LABELS})
  set_property(GLOBAL PROPERTY TOLVANE_TEST_${program}_CXX_STANDARD ${ARG_CXX_STANDARD})
  if(ARG_DEFINITIONS)
    set_property(GLOBAL APPEND PROPERTY TOLVANE_TEST_DEFINED_SOURCES "${source}")
    set_property(GLOBAL PROPERTY TOLVANE_TEST_DEFINITIONS_${source} ${ARG_DEFINITIONS})
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  get_property(timeout GLOBAL PROPERTY TOLVANE_TEST_${program}_TIMEOUT)
  if(NOT timeout OR ARG_TIMEOUT GREATER timeout)
    set_property(GLOBAL PROPERTY TOLVANE_TEST_${program}_TIMEOUT ${ARG_TIMEOUT})
  endif()
endfunction()

# tolvane_openfst_test(<source.cpp> ...): as tolvane_test, for a test file that
# includes OpenFst's headers, which need C++17.
function(tolvane_openfst_test source)
  cmake_parse_arguments(ARG "" "TIMEOUT" "LIBS;LABELS;DEPENDS;DEFINITIONS" ${ARGN})
  set(forwarded)
  foreach(key TIMEOUT LABELS DEPENDS DEFINITIONS)
    if(ARG_${key})
      list(APPEND forwarded ${key} ${ARG_${key}})
    endif()
  endforeach()
  tolvane_test(${source} ${forwarded} CXX_STANDARD 17 LIBS ${ARG_LIBS} OpenFst::fst)
endfunction()


# tolvane_unity_build(<target> <root folder>)
# Compiles a target's files a folder to a unit (a unity build), up to 32
# files: the headers they share, the standard library's, Qt's, GoogleTest's
# and our own, are parsed once a unit instead of once a file, which is most
# of a cold build's time. A unit holds files of one folder only, in name
# order, so adding a file regroups its own folder and nothing else, and a
# name a file keeps to itself (in an anonymous namespace) need only differ
# from its neighbours' in the folder. A file that defines macros, or includes
# Xlib's (None, Bool, Status), would hand them to the files after it: it is
# compiled alone. -DTOLVANE_UNITY_BUILD=OFF compiles every file alone, for
# quicker rebuilds of a single edited file.
function(tolvane_unity_build target root)
  if(NOT TOLVANE_UNITY_BUILD)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(SORT sources)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC takes the files a unit includes for headers, and warns of every
    # class derived from a type of a file's anonymous namespace (a test from
    # its fixture), which only matters for a header included twice.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  set(folder "")
  foreach(source ${sources})
    if(NOT IS_ABSOLUTE "${source}")
      set(source "${CMAKE_CURRENT_SOURCE_DIR}/${source}")
    endif()
    string(FIND "${source}" "${root}/" at)
    if(NOT at EQUAL 0)
      continue()  # generated in the build folder
    endif()
    file(STRINGS "${source}" alone REGEX "^#(define|undef) |^#include <X11/")
    if(alone)
      set_source_files_properties("${source}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      continue()
    endif()
    get_filename_component(this_folder "${source}" DIRECTORY)
    if(NOT this_folder STREQUAL folder)
      set(folder "${this_folder}")
      set(count 0)
    endif()
    math(EXPR unit "${count} / 32")
    math(EXPR count "${count} + 1")
    file(RELATIVE_PATH name "${root}" "${folder}")
    string(MAKE_C_IDENTIFIER "${target}_${name}_${unit}" group)
    set_source_files_properties("${source}" PROPERTIES UNITY_GROUP "${group}")
  endforeach()
endfunction()

# Builds the programs gathered by tolvane_test(), run with a private HOME and
# XDG folders (tests/support/TestMain.cpp) so that no test touches the user's files.
function(tolvane_add_test_programs)
  get_property(programs GLOBAL PROPERTY TOLVANE_TEST_PROGRAMS)
  list(REMOVE_DUPLICATES programs)
  get_property(defined_sources GLOBAL PROPERTY TOLVANE_TEST_DEFINED_SOURCES)
  foreach(source ${defined_sources})
    get_property(definitions GLOBAL PROPERTY TOLVANE_TEST_DEFINITIONS_${source})
    set_property(SOURCE "${source}" APPEND PROPERTY COMPILE_DEFINITIONS ${definitions})
  endforeach()
  foreach(program ${programs})
    foreach(key SOURCES LIBS DEPENDS LABELS CXX_STANDARD TIMEOUT)
      get_property(${key} GLOBAL PROPERTY TOLVANE_TEST_${program}_${key})
    endforeach()
    list(REMOVE_DUPLICATES LIBS)
    add_executable(${program} ${SOURCES})
    target_link_libraries(${program} PRIVATE ${LIBS} tolvane_test_support)
    tolvane_compile_options(${program})
    target_compile_options(${program} PRIVATE -O0)
    tolvane_unity_build(${program} "${PROJECT_SOURCE_DIR}/tests")
    if(CXX_STANDARD)
      set_target_properties(${program} PROPERTIES CXX_STANDARD ${CXX_STANDARD})
    endif()
    if(DEPENDS)
      list(REMOVE_DUPLICATES DEPENDS)
      add_dependencies(${program} ${DEPENDS})
    endif()
    math(EXPR TIMEOUT "${TIMEOUT} * ${TOLVANE_TEST_TIME_SCALE}")
    # One value per property: test discovery flattens the property list, so a
    # two-entry ENVIRONMENT would turn its second entry into a property name and
    # lose every property after it (LABELS among them).
    set(properties TIMEOUT ${TIMEOUT}
      ENVIRONMENT "TOLVANE_TEST_DATA=${CMAKE_BINARY_DIR}/test-data"
      ENVIRONMENT_MODIFICATION "TOLVANE_SOURCE_DIR=set:${PROJECT_SOURCE_DIR}")
    if(LABELS)
      list(APPEND properties LABELS "${LABELS}")
    endif()
    gtest_discover_tests(${program} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
  endforeach()
endfunction()
