#include "engine/caption.h"

namespace tersanova {

std::string_view FileNameCaption(std::string_view path, PathRule rule, const Charset& charset) {
    std::size_t start = 0;
    if (rule == PathRule::Posix) {
        const std::size_t slash = path.rfind('/');
        return slash == std::string_view::npos ? path : path.substr(slash + 1);
    }
    // Walk forward so that a lead byte takes its trail byte with it.
    const bool double_byte = charset.Kind() == CharsetKind::DoubleByte;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto c = static_cast<unsigned char>(path[i]);
        if (double_byte && charset.IsLeadByte(c)) {
            ++i;
        } else if (c == '\\' || c == ':') {
            start = i + 1;
        }
    }
    return path.substr(start < path.size() ? start : path.size());
}

}  // namespace tersanova
