# Installing Tersanova like a Linux program: the command's manual page always; with the window
# program, its desktop entry, AppStream metadata and theme icons. The programs install themselves
# (install(TARGETS) beside each executable). Included after the front ends are defined.
include(GNUInstallDirs)

# The AppStream component id, reverse-DNS of the maker's domain, names the metadata file. The
# desktop entry is named after the program, as the window program announces itself to the desktop
# (its desktop file name "tersanova").
set(TERSANOVA_APP_ID "example.velmora.Tersanova")
set(TERSANOVA_DESKTOP_ID "tersanova")
set(TERSANOVA_DESKTOP_DIR "${PROJECT_BINARY_DIR}/desktop")
# Known to the whole project (the tests validate them).
set(TERSANOVA_DESKTOP_FILE "${TERSANOVA_DESKTOP_DIR}/${TERSANOVA_DESKTOP_ID}.desktop"
    CACHE INTERNAL "The configured desktop entry")
set(TERSANOVA_METAINFO_FILE "${TERSANOVA_DESKTOP_DIR}/${TERSANOVA_APP_ID}.metainfo.xml"
    CACHE INTERNAL "The configured AppStream metadata")

configure_file("${PROJECT_SOURCE_DIR}/resources/desktop/tersanova.desktop.in"
               "${TERSANOVA_DESKTOP_FILE}" @ONLY)
configure_file("${PROJECT_SOURCE_DIR}/resources/desktop/tersanova.metainfo.xml.in"
               "${TERSANOVA_METAINFO_FILE}" @ONLY)

# Manual pages are installed compressed, as the Debian policy wants them.
set(TERSANOVA_MAN_PAGE "${PROJECT_SOURCE_DIR}/docs/tersanova-cli.1"
    CACHE INTERNAL "The manual page of tersanova-cli")
find_program(TERSANOVA_GZIP gzip)
if(TERSANOVA_GZIP)
  set(compressed_man_page "${PROJECT_BINARY_DIR}/docs/tersanova-cli.1.gz")
  add_custom_command(
    OUTPUT "${compressed_man_page}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${PROJECT_BINARY_DIR}/docs"
    COMMAND "${TERSANOVA_GZIP}" -9nc "${TERSANOVA_MAN_PAGE}" > "${compressed_man_page}"
    DEPENDS "${TERSANOVA_MAN_PAGE}"
    COMMENT "Compressing the manual page of tersanova-cli")
  add_custom_target(tersanova_man_page ALL DEPENDS "${compressed_man_page}")
  install(FILES "${compressed_man_page}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
else()
  install(FILES "${TERSANOVA_MAN_PAGE}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
endif()

# The window program's desktop entry, metadata and icons.
install(FILES "${TERSANOVA_DESKTOP_FILE}" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${TERSANOVA_METAINFO_FILE}" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(DIRECTORY "${PROJECT_SOURCE_DIR}/resources/icons/hicolor"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons"
        FILES_MATCHING PATTERN "tersanova.png" PATTERN "tersanova.svg")
