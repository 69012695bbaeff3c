# The pictures of the windows (band background, glyphs, logo, window icon), compiled into the
# program from pictures/pictures.qrc as Qt resources under ":/pictures/".
#
# rcc's output registers the resources from a static initialiser, which the linker would drop
# from an archive since nothing calls it. So it is compiled as an object library whose object file
# goes straight onto the link line of every executable that links tersanova_pictures, directly or
# through another static library: the pictures are there without any call.
find_package(Qt6 REQUIRED COMPONENTS Core)

qt_add_resources(tersanova_pictures_sources "${CMAKE_CURRENT_SOURCE_DIR}/pictures/pictures.qrc")
add_library(tersanova_pictures_registration OBJECT ${tersanova_pictures_sources})
target_link_libraries(tersanova_pictures_registration PRIVATE Qt6::Core)

add_library(tersanova_pictures STATIC pictures/pictures.cpp)
target_include_directories(tersanova_pictures PUBLIC "${PROJECT_SOURCE_DIR}")
target_link_libraries(tersanova_pictures
  PUBLIC Qt6::Core
  INTERFACE "$<TARGET_OBJECTS:tersanova_pictures_registration>")
# Whoever links the pictures waits for the object file as well.
add_dependencies(tersanova_pictures tersanova_pictures_registration)
