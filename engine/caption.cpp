#include "engine/caption.h"

namespace tersanova {

std::string_view FileNameCaption(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace tersanova
