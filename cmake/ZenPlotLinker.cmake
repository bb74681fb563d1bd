# The linker: mold, else lld, when installed (scripts/install-deps.sh installs mold). Linking the
# application library and the big test programs with GNU ld takes most of a minute each; these
# take seconds. ZENPLOT_LINKER names one ("bfd" for GNU ld, or "default" for the compiler's own).
include(CheckLinkerFlag)
set(ZENPLOT_LINKER "auto" CACHE STRING "Linker passed as -fuse-ld= (auto: mold, else lld, else the default)")

set(zenplot_linkers ${ZENPLOT_LINKER})
if(ZENPLOT_LINKER STREQUAL "auto")
  set(zenplot_linkers mold lld)
elseif(ZENPLOT_LINKER STREQUAL "default")
  set(zenplot_linkers "")
endif()
foreach(linker IN LISTS zenplot_linkers)
  string(MAKE_C_IDENTIFIER "ZENPLOT_HAS_LD_${linker}" result)
  check_linker_flag(CXX "-fuse-ld=${linker}" ${result})
  if(${result})
    add_link_options(-fuse-ld=${linker})
    message(STATUS "Linking with ${linker}")
    break()
  elseif(NOT ZENPLOT_LINKER STREQUAL "auto")
    message(FATAL_ERROR "ZENPLOT_LINKER=${ZENPLOT_LINKER}: the compiler cannot link with it")
  endif()
endforeach()
