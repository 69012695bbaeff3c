#include "engine/filter_choice.h"

#include "engine/file_types.h"

namespace tersanova {

FilterKind FilterFor(Profile profile, FileType type) {
    if (profile == Profile::Default) {
        const bool safe_only =
            type == FileType::Script || type == FileType::Json || type == FileType::SvgImage;
        return safe_only ? FilterKind::Unchanged : FilterKind::DefaultMarkup;
    }
    switch (type) {
        case FileType::StyleSheet:
            return FilterKind::SafeCss;
        case FileType::PlainText:
            return FilterKind::Unchanged;
        case FileType::XmlDocument:
            return FilterKind::SafeXml;
        case FileType::SvgImage:
            return FilterKind::SafeSvg;
        case FileType::Script:
            return FilterKind::SafeScript;
        case FileType::Json:
            return FilterKind::SafeJson;
        case FileType::Markup:
            break;
    }
    return FilterKind::SafeMarkup;
}

FilterKind FilterFor(Profile profile, std::string_view path) {
    const std::string_view name = path.substr(path.find_last_of('/') + 1);
    return FilterFor(profile, KnownTypeOf(name, profile).value_or(FileType::Markup));
}

}  // namespace tersanova
