# ZENPLOT_SANITIZE: AddressSanitizer and UndefinedBehaviorSanitizer over everything built here.
# Undefined behaviour stops the test that hit it instead of printing and going on. GCC leaves
# real-to-integer overflow out of "undefined", so it is named on its own.
option(ZENPLOT_SANITIZE "Build with address and undefined-behaviour sanitizers" OFF)

if(ZENPLOT_SANITIZE)
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
  # -O1 and line tables: the instrumented code at -O2 with full debug information takes twice
  # as long to compile, and a report needs only file and line. A Debug build keeps its -O0 -g.
  add_compile_options($<$<CONFIG:RelWithDebInfo>:-O1> $<$<CONFIG:RelWithDebInfo>:-g1>)
  # Qt's own assertions stay on in this optimised build: its headers check what a release build
  # lets pass silently (a continuation whose context died first, an index out of range).
  add_compile_definitions(QT_FORCE_ASSERTS)
endif()

# Environment of every test process. Leaks are reported except inside the system libraries
# listed in the suppressions file; undefined behaviour already stops the process (above).
set(ZENPLOT_LSAN_OPTIONS "suppressions=${PROJECT_SOURCE_DIR}/tests/sanitize/lsan.supp:print_suppressions=0")
set(ZENPLOT_TEST_ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
if(ZENPLOT_SANITIZE)
  list(APPEND ZENPLOT_TEST_ENVIRONMENT "LSAN_OPTIONS=${ZENPLOT_LSAN_OPTIONS}" "UBSAN_OPTIONS=print_stacktrace=1")
endif()

# ZENPLOT_FUZZ: the fuzz harnesses as libFuzzer programs (clang only). Everything is built
# with the fuzzer's coverage and both sanitizers; only the harnesses get libFuzzer's main.
option(ZENPLOT_FUZZ "Build the fuzz harnesses with libFuzzer (clang)" OFF)
if(ZENPLOT_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ZENPLOT_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined,float-cast-overflow -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

# Clang before 17 fails to assemble some files with its function-type check, part of
# "undefined" ("Cannot represent a difference across sections"). Such a file takes these
# options: set_source_files_properties(F PROPERTIES COMPILE_OPTIONS "${ZENPLOT_SANITIZE_EXCEPTIONS}").
set(ZENPLOT_SANITIZE_EXCEPTIONS "")
if((ZENPLOT_SANITIZE OR ZENPLOT_FUZZ) AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang"
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 17)
  set(ZENPLOT_SANITIZE_EXCEPTIONS -fno-sanitize=function)
endif()
