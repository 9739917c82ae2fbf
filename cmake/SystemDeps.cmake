# Libraries from Debian's packages (installed by scripts/setup), as imported targets.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets DBus)
find_package(CURL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
pkg_check_modules(SOXR REQUIRED IMPORTED_TARGET soxr)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(KISSFFT REQUIRED IMPORTED_TARGET kissfft-float)
pkg_check_modules(EIGEN REQUIRED IMPORTED_TARGET eigen3)
# FFTW: the outside peer of the LuxTTS mel benchmark.
pkg_check_modules(FFTW3F REQUIRED IMPORTED_TARGET fftw3f)
pkg_check_modules(ESPEAK REQUIRED IMPORTED_TARGET espeak-ng)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
pkg_check_modules(PULSE REQUIRED IMPORTED_TARGET libpulse)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11 xtst)
pkg_check_modules(XRANDR REQUIRED IMPORTED_TARGET xrandr)
# OpenFst 1.7.9 ships no CMake or pkg-config file. Its headers do not compile
# as C++20 with this standard library, so targets including them build as
# C++17 (see textnorm/CMakeLists.txt).
find_library(OPENFST_LIBRARY fst REQUIRED)
find_path(OPENFST_INCLUDE_DIR fst/fstlib.h REQUIRED)
add_library(OpenFst::fst UNKNOWN IMPORTED)
set_target_properties(OpenFst::fst PROPERTIES
  IMPORTED_LOCATION "${OPENFST_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${OPENFST_INCLUDE_DIR}"
  INTERFACE_LINK_LIBRARIES "${CMAKE_DL_LIBS};Threads::Threads")
# SentencePiece: the reference the PocketTTS tokenizer's tests and benchmark compare with.
pkg_check_modules(SENTENCEPIECE REQUIRED IMPORTED_TARGET sentencepiece)
