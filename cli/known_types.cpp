#include "cli/known_types.h"

#include <fnmatch.h>

namespace tersanova::cli {
namespace {

// ASCII letters only: the bytes of other characters, in any charset, are left as they are.
std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

// "*." and the extension, its pattern characters taken literally.
std::string ExtensionPattern(std::string_view extension) {
    std::string pattern = "*.";
    for (const char c : extension) {
        if (c == '*' || c == '?' || c == '[' || c == '\\') {
            pattern += '\\';
        }
        pattern += c;
    }
    return pattern;
}

bool Matches(const std::string& lower_pattern, const std::string& lower_name) {
    return fnmatch(lower_pattern.c_str(), lower_name.c_str(), 0) == 0;
}

}  // namespace

std::optional<FileType> KnownTypeOf(std::string_view file_name) {
    const std::string name = AsciiLower(file_name);
    for (const KnownTypeEntry& entry : kKnownTypes) {
        std::string_view rest = entry.patterns;
        while (!rest.empty()) {
            const std::size_t semicolon = rest.find(';');
            if (Matches(AsciiLower(rest.substr(0, semicolon)), name)) {
                return entry.type;
            }
            rest = semicolon == std::string_view::npos ? std::string_view()
                                                       : rest.substr(semicolon + 1);
        }
    }
    return std::nullopt;
}

bool IsKnownType(std::string_view file_name) { return KnownTypeOf(file_name).has_value(); }

TypeFilter::TypeFilter(const std::vector<std::string>& extensions) {
    for (const std::string& extension : extensions) {
        patterns_.push_back(AsciiLower(ExtensionPattern(extension)));
    }
}

bool TypeFilter::Takes(std::string_view file_name) const {
    if (patterns_.empty()) {
        return IsKnownType(file_name);
    }
    const std::string name = AsciiLower(file_name);
    for (const std::string& pattern : patterns_) {
        if (Matches(pattern, name)) {
            return true;
        }
    }
    return false;
}

}  // namespace tersanova::cli
