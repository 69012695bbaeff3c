# Read by cpack for each generator. The Debian packages take their synopsis from the first line of
# their component's description; CPack would otherwise put the project's one summary above both.
if(CPACK_GENERATOR STREQUAL "DEB")
  unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
endif()

# Every time in the packages is the changelog's (cmake/Packaging.cmake), unless the environment
# names one.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_TERSANOVA_SOURCE_DATE_EPOCH}")
endif()
