# Sanitized builds: scripts/test --sanitize=address|thread configures a build
# folder of its own with TOLVANE_SANITIZE set.
#
# address: AddressSanitizer (with LeakSanitizer) over everything we link,
#   dependencies included, and UndefinedBehaviorSanitizer over our own code,
#   where every report stops the program.
# thread: ThreadSanitizer over everything we build; ggml's thread pool is
#   its own (not OpenMP) so that its synchronisation is visible.
#
# TOLVANE_TEST_TIME_SCALE multiplies the time limits of tests that start
# processes or wait for other threads (and CTest's own limits): sanitized
# programs run several times slower.

set(TOLVANE_SANITIZE "" CACHE STRING "Sanitizer for the whole build: address (with undefined) or thread")
set_property(CACHE TOLVANE_SANITIZE PROPERTY STRINGS "" address thread)

if(TOLVANE_SANITIZE STREQUAL "address")
  set(_tolvane_default_time_scale 4)
  add_compile_options(-fsanitize=address -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  set(TOLVANE_OWN_SANITIZE_OPTIONS -fsanitize=undefined -fno-sanitize-recover=undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC's flow analysis sees the sanitizers' checks as paths through which
    # values may be uninitialized: warnings the ordinary build does not give.
    list(APPEND TOLVANE_OWN_SANITIZE_OPTIONS -Wno-maybe-uninitialized)
  endif()
elseif(TOLVANE_SANITIZE STREQUAL "thread")
  set(_tolvane_default_time_scale 10)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  set(TOLVANE_OWN_SANITIZE_OPTIONS "")
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # As under the address sanitizer: GCC's flow analysis then warns of
    # values that may be uninitialized where the ordinary build does not.
    list(APPEND TOLVANE_OWN_SANITIZE_OPTIONS -Wno-maybe-uninitialized)
  endif()
elseif(TOLVANE_SANITIZE STREQUAL "")
  set(_tolvane_default_time_scale 1)
  set(TOLVANE_OWN_SANITIZE_OPTIONS "")
else()
  message(FATAL_ERROR "TOLVANE_SANITIZE must be empty, address or thread, not '${TOLVANE_SANITIZE}'")
endif()

set(TOLVANE_TEST_TIME_SCALE "${_tolvane_default_time_scale}" CACHE STRING
  "Factor for the time limits of tests that start processes or wait for threads")
if(NOT TOLVANE_TEST_TIME_SCALE MATCHES "^[1-9][0-9]*$")
  message(FATAL_ERROR "TOLVANE_TEST_TIME_SCALE must be a whole number of at least 1")
endif()

# The fuzz targets in tests/fuzz run on libFuzzer in a clang build with
# AddressSanitizer (scripts/fuzz makes one), where our code is also built with
# the coverage libFuzzer steers by; elsewhere on the project's own driver.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND TOLVANE_SANITIZE STREQUAL "address")
  set(TOLVANE_FUZZ_ENGINE libfuzzer)
  list(APPEND TOLVANE_OWN_SANITIZE_OPTIONS -fsanitize=fuzzer-no-link)
else()
  set(TOLVANE_FUZZ_ENGINE driver)
endif()
