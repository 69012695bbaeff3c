// The file-name part of a path, shown as the caption of its file row.
#pragma once

#include <string_view>

#include "system/charset.h"

namespace tersanova {

enum class PathRule {
    Posix,    // "/" is the only delimiter
    Windows,  // "\" and ":" delimit; a "\" that is the trail byte of a double-byte character does not
};

// The characters after the last delimiter, or the whole path when it holds none.
std::string_view FileNameCaption(std::string_view path, PathRule rule, const Charset& charset);

}  // namespace tersanova
