#include "cli/known_types.h"

#include <fnmatch.h>

#include <utility>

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

std::vector<std::string_view> PatternsOf(const KnownTypeEntry& entry) {
    std::vector<std::string_view> patterns;
    std::string_view rest = entry.patterns;
    while (!rest.empty()) {
        const std::size_t semicolon = rest.find(';');
        patterns.push_back(rest.substr(0, semicolon));
        rest =
            semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
    }
    return patterns;
}

std::optional<FileType> KnownTypeOf(std::string_view file_name) {
    const std::string name = AsciiLower(file_name);
    for (const KnownTypeEntry& entry : kKnownTypes) {
        for (const std::string_view pattern : PatternsOf(entry)) {
            if (Matches(AsciiLower(pattern), name)) {
                return entry.type;
            }
        }
    }
    return std::nullopt;
}

std::string KnownTypesSentence() {
    constexpr std::pair<FileType, std::string_view> kGroups[] = {
        {FileType::Markup, "markup"},
        {FileType::StyleSheet, "style sheets"},
        {FileType::PlainText, "plain text"},
    };
    std::string sentence = "Known types:";
    for (const auto& [type, group] : kGroups) {
        std::vector<std::string_view> patterns;
        for (const KnownTypeEntry& entry : kKnownTypes) {
            // XML documents are markup too, only filtered more strictly.
            const FileType group_type =
                entry.type == FileType::XmlDocument ? FileType::Markup : entry.type;
            if (group_type == type) {
                const std::vector<std::string_view> more = PatternsOf(entry);
                patterns.insert(patterns.end(), more.begin(), more.end());
            }
        }
        sentence += ' ';
        sentence += group;
        for (std::size_t i = 0; i < patterns.size(); ++i) {
            sentence += i == 0 ? " " : i + 1 == patterns.size() ? " and " : ", ";
            sentence += patterns[i];
        }
        sentence += ';';
    }
    return sentence + " in any letter case.";
}

TypeFilter::TypeFilter(const std::vector<std::string>& extensions) {
    for (const std::string& extension : extensions) {
        patterns_.push_back(AsciiLower(ExtensionPattern(extension)));
    }
}

bool TypeFilter::Takes(std::string_view file_name) const {
    if (patterns_.empty()) {
        return KnownTypeOf(file_name).has_value();
    }
    const std::string name = AsciiLower(file_name);
    for (const std::string& pattern : patterns_) {
        if (Matches(pattern, name)) {
            return true;
        }
    }
    return false;
}

FileType TypeAsSent(FileType type, std::string_view file_name, bool xhtml) {
    if (!xhtml || type != FileType::Markup) return type;
    const std::string name = AsciiLower(file_name);
    for (const std::string_view extension : {".html", ".htm"}) {
        if (name.ends_with(extension)) return FileType::XmlDocument;
    }
    return type;
}

}  // namespace tersanova::cli
