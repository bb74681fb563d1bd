# Test code is compiled without optimisation: it runs once per test and calls into the optimised
# libraries, while the optimiser spends most of a test file's compile time on its long bodies of
# macros and temporaries. Empty keeps the build type's options.
set(ZENPLOT_TEST_CODE_OPTIONS "-O0" CACHE STRING "Compile options of the test sources")

# Under the sanitizers, test code keeps the address checks but not the undefined-behaviour ones:
# at -O0 those double a test file's object and take a third of its compile time, to check the
# tests' own arithmetic. The program's code keeps both.
set(ZENPLOT_SANITIZED_TEST_CODE_OPTIONS "")
if(ZENPLOT_SANITIZE)
  set(ZENPLOT_SANITIZED_TEST_CODE_OPTIONS -fno-sanitize=undefined,float-cast-overflow)
endif()

# zenplot_test_code(target...): compile these targets as test code.
function(zenplot_test_code)
  foreach(target IN LISTS ARGN)
    target_compile_options(${target} PRIVATE ${ZENPLOT_TEST_CODE_OPTIONS} ${ZENPLOT_SANITIZED_TEST_CODE_OPTIONS})
  endforeach()
endfunction()

# One test executable per module, discovered by CTest (or run in shards, below). Widget test
# binaries link zenplot_gui_test_support, which brings its own main; the others get the console
# main.
function(zenplot_add_tests target)
  cmake_parse_arguments(ARG "" "TESTS_PER_SHARD" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  set(main zenplot_console_test_main)
  if("zenplot_gui_test_support" IN_LIST ARG_LIBS)
    set(main "")
  endif()
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} ${main} zenplot_test_support GTest::gtest GTest::gmock)
  zenplot_test_code(${target})
  zenplot_precompile(${target} ${ZENPLOT_PCH_TESTS})
  # Discovery flattens lists in the tests' properties, so each property carries one variable.
  set(sanitizer_properties "")
  if(ZENPLOT_SANITIZE)
    set(sanitizer_properties ENVIRONMENT_MODIFICATION "LSAN_OPTIONS=set:${ZENPLOT_LSAN_OPTIONS}")
  endif()
  if(ZENPLOT_TESTS_PER_SHARD GREATER 0)
    # A program whose tests take long each (TESTS_PER_SHARD) gets smaller shards.
    set(per_shard ${ZENPLOT_TESTS_PER_SHARD})
    if(ARG_TESTS_PER_SHARD AND ARG_TESTS_PER_SHARD LESS per_shard)
      set(per_shard ${ARG_TESTS_PER_SHARD})
    endif()
    zenplot_add_test_shards(${target} ${per_shard} ${ARG_SOURCES})
    set_tests_properties(${ZENPLOT_SHARD_NAMES} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                         ${sanitizer_properties})
  else()
    gtest_discover_tests(${target}
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${sanitizer_properties})
  endif()
endfunction()

# ZENPLOT_TESTS_PER_SHARD: 0 gives every test a process of its own (and its own line in CTest's
# report); more runs a program's tests in shards of about that many tests, one process each.
# A program start costs little in a plain build but most of a second under the sanitizers, so
# the sanitizer tree of the test command runs shards.
set(ZENPLOT_TESTS_PER_SHARD 0 CACHE STRING "Tests per CTest entry (0: one entry per test)")

# zenplot_add_test_shards(target per_shard sources...): CTest entries "<target>.shard-I-of-N", each
# running every N-th test of the program (--zp-shard, tests/support/TestShard.h). N comes from
# the tests the sources declare; sets ZENPLOT_SHARD_NAMES in the caller.
function(zenplot_add_test_shards target per_shard)
  set(declared 0)
  foreach(source IN LISTS ARGN)
    file(STRINGS ${source} lines REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST)\\(")
    list(LENGTH lines found)
    math(EXPR declared "${declared} + ${found}")
  endforeach()
  math(EXPR count "(${declared} + ${per_shard} - 1) / ${per_shard}")
  if(count LESS 1)
    set(count 1)
  endif()
  set(names "")
  math(EXPR last "${count} - 1")
  foreach(index RANGE ${last})
    set(name "${target}.shard-${index}-of-${count}")
    add_test(NAME ${name} COMMAND ${target} --zp-shard=${index}/${count})
    list(APPEND names ${name})
  endforeach()
  set(ZENPLOT_SHARD_NAMES ${names} PARENT_SCOPE)
endfunction()
