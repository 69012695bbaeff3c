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

}  // namespace

TypeFilter::TypeFilter(const std::vector<std::string>& extensions) {
    if (extensions.empty()) {
        std::string_view rest = kKnownTypePatterns;
        while (!rest.empty()) {
            const std::size_t semicolon = rest.find(';');
            patterns_.push_back(AsciiLower(rest.substr(0, semicolon)));
            rest = semicolon == std::string_view::npos ? std::string_view()
                                                       : rest.substr(semicolon + 1);
        }
        return;
    }
    for (const std::string& extension : extensions) {
        patterns_.push_back(AsciiLower(ExtensionPattern(extension)));
    }
}

bool TypeFilter::Takes(std::string_view file_name) const {
    const std::string name = AsciiLower(file_name);
    for (const std::string& pattern : patterns_) {
        if (fnmatch(pattern.c_str(), name.c_str(), 0) == 0) {
            return true;
        }
    }
    return false;
}

bool IsKnownType(std::string_view file_name) {
    static const TypeFilter known;
    return known.Takes(file_name);
}

}  // namespace tersanova::cli
