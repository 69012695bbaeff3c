# The pictures of the windows (band background, glyphs, logo, window icon) compiled into the program
# as Qt resources under ":/pictures/". The file list is read from pictures/pictures.qrc, which Qt
# Designer also uses. Qt builds the registration into an object library that travels with
# tersanova_pictures to every executable linking it, so the resources are there without any call.
find_package(Qt6 REQUIRED COMPONENTS Core Gui)

set(pictures_qrc "${CMAKE_CURRENT_SOURCE_DIR}/pictures/pictures.qrc")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${pictures_qrc}")
file(STRINGS "${pictures_qrc}" picture_lines REGEX "<file>")
set(picture_files)
foreach(line IN LISTS picture_lines)
  string(REGEX REPLACE ".*<file>(.*)</file>.*" "pictures/\\1" picture "${line}")
  list(APPEND picture_files "${picture}")
endforeach()

add_library(tersanova_pictures STATIC pictures/pictures.cpp)
target_include_directories(tersanova_pictures PUBLIC "${PROJECT_SOURCE_DIR}")
target_link_libraries(tersanova_pictures PUBLIC Qt6::Core)
qt_add_resources(tersanova_pictures "pictures"
  PREFIX "/pictures"
  BASE pictures
  FILES ${picture_files})
