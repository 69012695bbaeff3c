// The file-name part of a path, shown as the caption of its file row.
#pragma once

#include <string_view>

namespace tersanova {

// The characters after the last "/", or the whole path when it holds none.
std::string_view FileNameCaption(std::string_view path);

}  // namespace tersanova
