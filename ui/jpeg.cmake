# The logo's decoder: JPEG data to a QImage through libjpeg's decompression side.
find_package(Qt6 REQUIRED COMPONENTS Gui)
find_package(JPEG REQUIRED)

add_library(tersanova_jpeg STATIC "${CMAKE_CURRENT_LIST_DIR}/jpeg_image.cpp")
target_include_directories(tersanova_jpeg PUBLIC "${PROJECT_SOURCE_DIR}")
target_link_libraries(tersanova_jpeg PUBLIC Qt6::Gui tersanova_system PRIVATE JPEG::JPEG)
