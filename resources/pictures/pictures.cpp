#include "resources/pictures/pictures.h"

namespace tersanova::pictures {

const char kBand[] = ":/pictures/band.bmp";
const char kOpenGlyph[] = ":/pictures/open_glyph.bmp";
const char kOptionsGlyph[] = ":/pictures/options_glyph.bmp";
const char kLogo[] = ":/pictures/logo.jpg";
const char kMainIcon[] = ":/pictures/MAINICON.ico";

}  // namespace tersanova::pictures
