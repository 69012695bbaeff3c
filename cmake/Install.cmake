# Installing Tersanova like a Linux program: the command's manual page and bash completion always;
# with the window program, its manual page, desktop entry, AppStream metadata and theme icons.
# Everything belongs to one of two components, packaged apart (cmake/Packaging.cmake): `cli`, the
# command with no window library, and `window`, the window program. The programs install themselves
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
find_program(TERSANOVA_GZIP gzip REQUIRED)
mark_as_advanced(TERSANOVA_GZIP)
function(tersanova_install_man_page page component)
  get_filename_component(name "${page}" NAME)
  set(compressed "${PROJECT_BINARY_DIR}/docs/${name}.gz")
  add_custom_command(
    OUTPUT "${compressed}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${PROJECT_BINARY_DIR}/docs"
    COMMAND "${TERSANOVA_GZIP}" -9nc "${page}" > "${compressed}"
    DEPENDS "${page}"
    COMMENT "Compressing the manual page ${name}")
  string(MAKE_C_IDENTIFIER "${name}" target)
  add_custom_target(tersanova_man_page_${target} ALL DEPENDS "${compressed}")
  install(FILES "${compressed}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT ${component})
endfunction()

set(TERSANOVA_MAN_PAGE "${PROJECT_SOURCE_DIR}/docs/tersanova-cli.1"
    CACHE INTERNAL "The manual page of tersanova-cli")
tersanova_install_man_page("${TERSANOVA_MAN_PAGE}" cli)

# Completion of options, report formats, files and folders, loaded on demand by bash-completion.
install(FILES "${PROJECT_SOURCE_DIR}/resources/bash-completion/tersanova-cli"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions" COMPONENT cli)

# The desktop files only make sense beside the window program they start.
set(TERSANOVA_WINDOW_MAN_PAGE "${PROJECT_SOURCE_DIR}/docs/tersanova.1"
    CACHE INTERNAL "The manual page of the window program")
if(TARGET tersanova)
  tersanova_install_man_page("${TERSANOVA_WINDOW_MAN_PAGE}" window)
  install(FILES "${TERSANOVA_DESKTOP_FILE}" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications"
          COMPONENT window)
  install(FILES "${TERSANOVA_METAINFO_FILE}" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo"
          COMPONENT window)
  install(DIRECTORY "${PROJECT_SOURCE_DIR}/resources/icons/hicolor"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons" COMPONENT window
          FILES_MATCHING PATTERN "tersanova.png" PATTERN "tersanova.svg")
endif()
