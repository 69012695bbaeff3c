# The pictures of the windows (band background, glyphs, logo, window icon), compiled into the
# program as Qt resources under ":/pictures/". Qt's target form registers them from an object
# file that it puts on the link line of every program linking tersanova_pictures, directly or
# through another static library, so the pictures are there without any call.
find_package(Qt6 REQUIRED COMPONENTS Core)

add_library(tersanova_pictures STATIC pictures/pictures.cpp)
target_include_directories(tersanova_pictures PUBLIC "${PROJECT_SOURCE_DIR}")
target_link_libraries(tersanova_pictures PUBLIC Qt6::Core)
qt_add_resources(tersanova_pictures tersanova_pictures
  PREFIX "/pictures"
  BASE pictures
  FILES
    pictures/band.bmp
    pictures/open_glyph.bmp
    pictures/options_glyph.bmp
    pictures/logo.jpg
    pictures/MAINICON.ico)
