# Test code is compiled without optimisation: it runs once per test and calls into the optimised
# libraries, while the optimiser spends most of a test file's compile time on its long bodies of
# macros and temporaries. Empty keeps the build type's options.
set(ZENPLOT_TEST_CODE_OPTIONS "-O0" CACHE STRING "Compile options of the test sources")

# zenplot_test_code(target...): compile these targets as test code.
function(zenplot_test_code)
  foreach(target IN LISTS ARGN)
    target_compile_options(${target} PRIVATE ${ZENPLOT_TEST_CODE_OPTIONS})
  endforeach()
endfunction()

# One test executable per module, discovered by CTest. Widget test binaries link
# zenplot_gui_test_support, which brings its own main; the others get the console main.
function(zenplot_add_tests target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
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
  gtest_discover_tests(${target}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${sanitizer_properties})
endfunction()
