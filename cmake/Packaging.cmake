# The Debian package: `cpack -G DEB` in the build folder. Its dependencies are found from the
# binaries by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME "tersanova")
set(CPACK_PACKAGE_VENDOR "${TERSANOVA_COMPANY_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "make web source files smaller in place")
set(CPACK_PACKAGE_DESCRIPTION
    "Tersanova compresses HTML, PHP, CSS, plain text, SSI, ASP, ColdFusion and XML
pages in place: it removes markup comments, all but the last space of every run
of spaces, and every line feed, carriage return and tab, and reports the size
saved. The package holds the command tersanova-cli and, when built, the window
program tersanova.")
set(CPACK_PACKAGE_CONTACT "${TERSANOVA_COMPANY_NAME} <${TERSANOVA_CONTACT_EMAIL}>")
set(CPACK_PACKAGE_HOMEPAGE_URL "${PROJECT_HOMEPAGE_URL}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR "DEB")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "web")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")

include(CPack)
