#include "engine/filter_choice.h"

namespace tersanova {
namespace {

bool EndsWithNoCase(std::string_view text, std::string_view lower_suffix) {
    if (text.size() < lower_suffix.size()) return false;
    const std::string_view tail = text.substr(text.size() - lower_suffix.size());
    for (std::size_t k = 0; k < tail.size(); ++k) {
        char c = tail[k];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lower_suffix[k]) return false;
    }
    return true;
}

}  // namespace

FilterKind FilterFor(Profile profile, FileType type) {
    if (profile == Profile::Default) return FilterKind::DefaultMarkup;
    switch (type) {
        case FileType::StyleSheet:
            return FilterKind::SafeCss;
        case FileType::PlainText:
            return FilterKind::Unchanged;
        case FileType::XmlDocument:
            return FilterKind::SafeXml;
        case FileType::Markup:
            break;
    }
    return FilterKind::SafeMarkup;
}

FilterKind FilterFor(Profile profile, std::string_view path) {
    const std::string_view name = path.substr(path.find_last_of('/') + 1);
    if (EndsWithNoCase(name, ".css")) return FilterFor(profile, FileType::StyleSheet);
    if (EndsWithNoCase(name, ".txt")) return FilterFor(profile, FileType::PlainText);
    if (EndsWithNoCase(name, ".xml")) return FilterFor(profile, FileType::XmlDocument);
    return FilterFor(profile, FileType::Markup);
}

}  // namespace tersanova
