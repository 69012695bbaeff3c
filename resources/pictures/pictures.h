// Where the windows find their pictures among the program's compiled-in resources.
#pragma once

namespace tersanova::pictures {

extern const char kBand[];          // the tool band's background, 65 x 65, tiled
extern const char kOpenGlyph[];     // the Open button's glyph, 27 x 32, white drawn transparent
extern const char kOptionsGlyph[];  // the Options button's glyph, 28 x 33, white drawn transparent
extern const char kLogo[];          // the maker's logo, 146 x 60 JPEG
extern const char kMainIcon[];      // the window icon, one 32 x 32 image

}  // namespace tersanova::pictures
