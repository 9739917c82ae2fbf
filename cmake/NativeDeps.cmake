# whisper.cpp, ggml, the tree's Parakeet library and our own static llama
# library, built from the pinned source tree that scripts/setup places in
# third_party/whisper.cpp. One ggml serves whisper, parakeet and llama in the
# process; the tree's own `parakeet` target (static, like whisper) comes with
# the add_subdirectory below.

set(TOLVANE_WHISPER_TREE "${PROJECT_SOURCE_DIR}/third_party/whisper.cpp")
if(NOT EXISTS "${TOLVANE_WHISPER_TREE}/CMakeLists.txt")
  message(FATAL_ERROR "whisper.cpp source tree missing: run scripts/setup first")
endif()

# whisper.cpp declares an old minimum version; without NEW its option() calls
# would clear the variables set here.
set(CMAKE_POLICY_DEFAULT_CMP0077 NEW)

# The user's own build (scripts/build) asks for kernels of the CPU it runs on;
# CI and test folders keep portable objects (AVX2, FMA, F16C) whose compiler
# cache entries and binaries serve any x86-64 machine here.
option(TOLVANE_NATIVE_CPU "Compile ggml's CPU kernels for this machine's processor (-march=native)" OFF)

set(BUILD_SHARED_LIBS OFF)
set(GGML_NATIVE ${TOLVANE_NATIVE_CPU})
if(NOT TOLVANE_NATIVE_CPU)
  # Named here, not left to ggml's cached defaults: a folder first configured
  # with native kernels cached them all off.
  foreach(_tolvane_instructions GGML_SSE42 GGML_AVX GGML_AVX2 GGML_BMI2 GGML_FMA GGML_F16C)
    set(${_tolvane_instructions} ON)
  endforeach()
endif()
if(TOLVANE_SANITIZE STREQUAL "thread")
  set(GGML_OPENMP OFF)        # libgomp is not instrumented: its synchronisation is invisible to the sanitizer
else()
  set(GGML_OPENMP ON)         # ggml's own pool collapses when threads exceed free cores
endif()
set(GGML_CCACHE OFF)          # we set the compiler launcher ourselves, per language
set(GGML_BUILD_TESTS OFF)
set(GGML_BUILD_EXAMPLES OFF)
set(WHISPER_BUILD_TESTS OFF)
set(WHISPER_BUILD_EXAMPLES OFF)
set(WHISPER_BUILD_SERVER OFF)
set(WHISPER_CURL OFF)
set(WHISPER_SDL2 OFF)
set(WHISPER_ALL_WARNINGS OFF)

# ggml asks git for a build number; inside our work tree that would be our own
# commit and would rebuild ggml on every commit.
set(_tolvane_saved_git_dir "$ENV{GIT_DIR}")
set(ENV{GIT_DIR} "${CMAKE_BINARY_DIR}/no-git-here")
add_subdirectory("${TOLVANE_WHISPER_TREE}" "${CMAKE_BINARY_DIR}/third_party/whisper.cpp" EXCLUDE_FROM_ALL SYSTEM)
set(ENV{GIT_DIR} "${_tolvane_saved_git_dir}")

# The compiler cache keys an object on its command line, not on the processor
# "-march=native" stood for: a cached native kernel could reach another CPU
# and die there on an unknown instruction. Native kernels are always compiled.
# ggml's matrix-tile (AMX) kernels, which -march=native turns on where the
# processor has them, crash in the 8-bit matrix product of the default Parakeet
# file (a segmentation fault in ggml_backend_amx_mul_mat on the first
# recognition): native kernels stop at AVX-512.
if(TOLVANE_NATIVE_CPU)
  set_target_properties(ggml-cpu PROPERTIES C_COMPILER_LAUNCHER "" CXX_COMPILER_LAUNCHER "")
  target_compile_options(ggml-cpu PRIVATE -mno-amx-tile -mno-amx-int8 -mno-amx-bf16)
endif()

# llama: the library sources that ship beside whisper.cpp, kept in sync with its ggml.
set(_llama_dir "${TOLVANE_WHISPER_TREE}/examples/talk-llama")
set(_llama_sources
  llama.cpp llama-adapter.cpp llama-arch.cpp llama-batch.cpp llama-chat.cpp llama-context.cpp
  llama-cparams.cpp llama-grammar.cpp llama-graph.cpp llama-hparams.cpp llama-impl.cpp llama-io.cpp
  llama-kv-cache.cpp llama-kv-cache-iswa.cpp llama-kv-cache-dsa.cpp llama-memory-recurrent.cpp
  llama-memory-hybrid.cpp llama-memory-hybrid-iswa.cpp llama-memory.cpp llama-mmap.cpp
  llama-model-loader.cpp llama-model-saver.cpp llama-model.cpp llama-quant.cpp llama-sampler.cpp
  llama-vocab.cpp unicode.cpp unicode-data.cpp)
list(TRANSFORM _llama_sources PREPEND "${_llama_dir}/")
file(GLOB _llama_models "${_llama_dir}/models/*.cpp")
add_library(llama STATIC ${_llama_sources} ${_llama_models})
target_include_directories(llama SYSTEM PUBLIC "${_llama_dir}")
target_link_libraries(llama PUBLIC ggml)
target_compile_features(llama PUBLIC cxx_std_17)
# The per-architecture model files are many and small: build them in batches.
# These two (and the top-level files) define static helpers that collide.
set_target_properties(llama PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 24)
set_source_files_properties(${_llama_sources}
  "${_llama_dir}/models/gemma4.cpp" "${_llama_dir}/models/qwen3next.cpp"
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

# The inference libraries are compiled with their own optimisation in every
# build type: under CMake's RelWithDebInfo flags (-O2 -g) their kernels run
# more than twice as slow, and nobody steps through them. These options come
# after the per-configuration flags, so they win. A sanitized build keeps the
# line tables every build asks for (cmake/BuildCost.cmake), so its reports still name
# file and line.
set(_tolvane_native_options -O3)
if(NOT TOLVANE_SANITIZE)
  list(APPEND _tolvane_native_options -g0)
endif()
foreach(_tolvane_native_target ggml ggml-base ggml-cpu whisper parakeet llama)
  target_compile_options(${_tolvane_native_target} PRIVATE ${_tolvane_native_options})
endforeach()
