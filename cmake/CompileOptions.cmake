# The compile settings of the program's own targets, in one place: `quorvane_options`, an
# interface target that every library, program and test links. Warnings per compiler, warnings
# as errors on request (QUORVANE_WARNINGS_AS_ERRORS, on in the project's scripts and CI), Qt's
# strictness for the program's sources, the sanitizers of QUORVANE_SANITIZE and the fuzzers'
# coverage.

add_library(quorvane_options INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(quorvane_options INTERFACE -Wall -Wextra -Wpedantic)
  if(QUORVANE_WARNINGS_AS_ERRORS)
    target_compile_options(quorvane_options INTERFACE -Werror)
  endif()
  if(QUORVANE_BUILD_FUZZERS)
    # Coverage for the fuzzers in every library they reach.
    target_compile_options(quorvane_options INTERFACE -fsanitize=fuzzer-no-link)
  endif()
  if(QUORVANE_SANITIZE)
    string(REPLACE ";" "," _sanitizers "${QUORVANE_SANITIZE}")
    target_compile_options(quorvane_options INTERFACE -fsanitize=${_sanitizers} -fno-omit-frame-pointer)
    target_link_options(quorvane_options INTERFACE -fsanitize=${_sanitizers})
  endif()
elseif(MSVC)
  target_compile_options(quorvane_options INTERFACE /W4 /permissive- /utf-8)
  if(QUORVANE_WARNINGS_AS_ERRORS)
    target_compile_options(quorvane_options INTERFACE /WX)
  endif()
  if(QUORVANE_SANITIZE)
    message(WARNING "QUORVANE_SANITIZE is for GCC and Clang; ignored")
  endif()
endif()

# Texts are QString on purpose (QStringLiteral, QLatin1String, tr): no silent conversion from or
# to 8-bit strings, and no narrowing in signal connections. The tests, full of literals in Qt
# Test's macros, do without.
add_library(quorvane_strict INTERFACE)
target_compile_definitions(quorvane_strict INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)

# A library of one layer of the program: its sources, the layers below it that it uses, and the
# libraries it needs privately. Every header is found from src/ ("transfer/sendthread.h"); which
# layer may include which is checked by the include test.
function(quorvane_layer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;USES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/src/generated)
  target_link_libraries(${name} PUBLIC ${ARG_USES} ${ARG_PUBLIC_LIBS}
                        PRIVATE ${ARG_PRIVATE_LIBS} quorvane_options quorvane_strict)
endfunction()
