# The distribution's hardening flags: fortified C library calls, stack protector, read-only
# relocations bound at start-up (relro, bindnow) and position-independent executables. Taken from
# dpkg-buildflags where it exists (with every hardening feature asked for, unless the caller set
# DEB_BUILD_MAINT_OPTIONS already), the same set spelled out otherwise. Only the hardening and
# path-mapping flags are kept: the build type still chooses optimisation and debugging information.
#
# On by default for the optimised build types; off for Debug (fortification needs the optimiser)
# and for the fuzzing build (the sanitizers check the same accesses themselves).
set(tersanova_hardening_default OFF)
if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$" AND NOT TERSANOVA_BUILD_FUZZ)
  set(tersanova_hardening_default ON)
endif()
option(TERSANOVA_HARDENING "Build with the distribution's hardening flags"
       ${tersanova_hardening_default})
if(NOT TERSANOVA_HARDENING)
  return()
endif()

find_program(TERSANOVA_DPKG_BUILDFLAGS dpkg-buildflags)
mark_as_advanced(TERSANOVA_DPKG_BUILDFLAGS)

# Sets out_var to the words of one dpkg-buildflags variable, without optimisation and debugging.
function(tersanova_buildflags name out_var)
  set(maint_options "$ENV{DEB_BUILD_MAINT_OPTIONS}")
  if(maint_options STREQUAL "")
    set(maint_options "hardening=+all")
  endif()
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env "DEB_BUILD_MAINT_OPTIONS=${maint_options}"
            "${TERSANOVA_DPKG_BUILDFLAGS}" --get ${name}
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${name} failed (${result})")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-(O.*|g.*)$")
  set(${out_var} "${flags}" PARENT_SCOPE)
endfunction()

if(TERSANOVA_DPKG_BUILDFLAGS)
  tersanova_buildflags(CPPFLAGS hardening_cpp)
  tersanova_buildflags(CXXFLAGS hardening_cxx)
  tersanova_buildflags(CFLAGS hardening_c)
  tersanova_buildflags(LDFLAGS hardening_link)
  set(hardening_source "dpkg-buildflags")
else()
  set(hardening_cpp -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
  set(hardening_cxx -fstack-protector-strong -Wformat -Werror=format-security)
  set(hardening_c ${hardening_cxx})
  set(hardening_link -Wl,-z,relro -Wl,-z,now)
  set(hardening_source "built-in list")
endif()

add_compile_options(${hardening_cpp}
                    "$<$<COMPILE_LANGUAGE:CXX>:${hardening_cxx}>"
                    "$<$<COMPILE_LANGUAGE:C>:${hardening_c}>")
add_link_options(${hardening_link})

include(CheckPIESupported)
check_pie_supported(LANGUAGES C CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

list(JOIN hardening_cpp " " shown_cpp)
list(JOIN hardening_cxx " " shown_cxx)
list(JOIN hardening_link " " shown_link)
message(STATUS "Hardening (${hardening_source}): ${shown_cpp} ${shown_cxx} ${shown_link} PIE")
