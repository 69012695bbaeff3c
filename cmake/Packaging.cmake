# The Debian packages, one per install component, both from the source package "tersanova":
#   tersanova-cli  the command (component cli): needs the C and C++ libraries only
#   tersanova      the window program (component window), with its desktop entry, metadata, icons
# `cpack -G DEB` in the build folder makes them (scripts/install-packages.sh makes and installs
# them). Dependencies are found from the binaries by dpkg-shlibdeps. Each package carries its
# copyright file and the Debian changelog in /usr/share/doc/<package>; binaries are stripped.
set(deb_source "${PROJECT_SOURCE_DIR}/resources/debian")
set(deb_build "${PROJECT_BINARY_DIR}/debian")

# The package version is the project's, with the Debian revision of the changelog's newest entry;
# a project version without its changelog entry stops the configuration.
file(STRINGS "${deb_source}/changelog" newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^tersanova \\(([^)-]+)-([^)]+)\\) ")
  message(FATAL_ERROR "resources/debian/changelog: cannot read the version of its first line")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "resources/debian/changelog: the newest entry is for ${CMAKE_MATCH_1}, the "
                      "project is ${PROJECT_VERSION}; add an entry for it")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE "${CMAKE_MATCH_2}")

# Packages built twice from the same tree are the same byte for byte: every time in them is the
# newest changelog entry's (" -- NAME <MAIL>  Wed, 16 Dec 2026 12:00:00 +0000"), as
# SOURCE_DATE_EPOCH, unless the one who builds sets SOURCE_DATE_EPOCH already
# (cmake/CPackProjectConfig.cmake hands it to cpack).
file(STRINGS "${deb_source}/changelog" trailers REGEX "^ -- ")
list(GET trailers 0 trailer)
if(NOT trailer MATCHES
   "  [A-Za-z]+, ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ([0-9]+):([0-9]+):([0-9]+) ([-+])([0-9][0-9])([0-9][0-9])$")
  message(FATAL_ERROR "resources/debian/changelog: cannot read the date of the newest entry")
endif()
set(day ${CMAKE_MATCH_1})
set(year ${CMAKE_MATCH_3})
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months "${CMAKE_MATCH_2}" month)
if(month LESS 0)
  message(FATAL_ERROR "resources/debian/changelog: no month '${CMAKE_MATCH_2}'")
endif()
math(EXPR month "${month} + 1")
# Days since 1970-01-01 of a date of the proleptic Gregorian calendar (years from 1970 on).
if(month LESS_EQUAL 2)
  math(EXPR year "${year} - 1")
  math(EXPR shifted "${month} + 9")
else()
  math(EXPR shifted "${month} - 3")
endif()
math(EXPR era "${year} / 400")
math(EXPR year_of_era "${year} - ${era} * 400")
math(EXPR day_of_year "(153 * ${shifted} + 2) / 5 + ${day} - 1")
math(EXPR day_of_era
     "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
math(EXPR offset "${CMAKE_MATCH_8} * 3600 + ${CMAKE_MATCH_9} * 60")
if(CMAKE_MATCH_7 STREQUAL "+")
  math(EXPR offset "0 - ${offset}")
endif()
math(EXPR CPACK_TERSANOVA_SOURCE_DATE_EPOCH
     "${days} * 86400 + ${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6} + ${offset}")

set(deb_components cli)
set(CPACK_DEBIAN_CLI_PACKAGE_NAME "tersanova-cli")
# Before 1.1.0.0-1 one package, tersanova, held both programs: the command takes its file over.
set(CPACK_DEBIAN_CLI_PACKAGE_BREAKS "tersanova (<< 1.1.0.0-1)")
set(CPACK_DEBIAN_CLI_PACKAGE_REPLACES "tersanova (<< 1.1.0.0-1)")
if(TARGET tersanova)
  list(APPEND deb_components window)
  set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME "tersanova")
endif()

# The copyright file (machine-readable) and the changelog (compressed without name or time, so
# the packages are the same whenever they are built).
string(REGEX REPLACE "^Copyright \\([Cc]\\) " "" TERSANOVA_COPYRIGHT_NOTICE
       "${TERSANOVA_LEGAL_COPYRIGHT}")
configure_file("${deb_source}/copyright.in" "${deb_build}/copyright" @ONLY)
add_custom_command(
  OUTPUT "${deb_build}/changelog.Debian.gz"
  COMMAND "${TERSANOVA_GZIP}" -9nc "${deb_source}/changelog" > "${deb_build}/changelog.Debian.gz"
  DEPENDS "${deb_source}/changelog"
  COMMENT "Compressing the Debian changelog")
add_custom_target(tersanova_debian_changelog ALL DEPENDS "${deb_build}/changelog.Debian.gz")

# Debian's files go into the packages only, not into a plain `cmake --install`.
foreach(component IN LISTS deb_components)
  string(TOUPPER "${component}" upper)
  set(package "${CPACK_DEBIAN_${upper}_PACKAGE_NAME}")
  install(FILES "${deb_build}/copyright" "${deb_build}/changelog.Debian.gz"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/${package}"
          COMPONENT ${component} EXCLUDE_FROM_ALL)
  install(FILES "${deb_source}/lintian-overrides"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides" RENAME "${package}"
          COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()

set(CPACK_PACKAGE_NAME "tersanova")
set(CPACK_PACKAGE_VENDOR "${TERSANOVA_COMPANY_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${TERSANOVA_COMPANY_NAME} <${TERSANOVA_CONTACT_EMAIL}>")
set(CPACK_PACKAGE_HOMEPAGE_URL "${PROJECT_HOMEPAGE_URL}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")
set(CPACK_STRIP_FILES ON)
# Folders in the packages are 0755 whatever the umask of the one who builds them.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_GENERATOR "DEB")
set(CPACK_COMPONENTS_ALL ${deb_components})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING IGNORE)
# Each description's first line is its package's synopsis (see CPackProjectConfig.cmake).
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/cmake/CPackProjectConfig.cmake")

set(deb_about
    "Tersanova compresses HTML, PHP, CSS, plain text, SSI, ASP, ColdFusion and
XML pages and reports the size saved.
")
set(CPACK_DEBIAN_CLI_DESCRIPTION "make web source files smaller (command line)
${deb_about}
This package holds tersanova-cli, for scripts and build pipelines: it
compresses pages in place, into an output folder or to standard output,
keeping what they show and run, and also scripts, JSON and SVG images,
keeping every token; it walks folders, and reports as a table,
tab-separated values or JSON. It needs no window library.")
set(CPACK_DEBIAN_WINDOW_DESCRIPTION "make web source files smaller (desktop program)
${deb_about}
This package holds tersanova, the desktop program: pages chosen in a file
dialog are compressed in place and reported one row a file; it removes markup
comments, all but the last space of every run of spaces, and every line feed,
carriage return and tab. The command for
scripts is in the package tersanova-cli.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE "tersanova")
set(CPACK_DEBIAN_PACKAGE_SECTION "web")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
