/*
 * Matches file names against types for folder walks and standard input pages, and words the type
 * tables for the help. A TypeFilter turns the user's extensions into lower-case patterns once,
 * then compares lower-cased names with them; both sides must be lowered alike for letter case not
 * to matter.
 */
#include "cli/known_types.h"

#include <fnmatch.h>

#include <algorithm>
#include <initializer_list>
#include <span>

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
        // The extension "a*" becomes the pattern *.a\* and so takes only names that end in ".a*".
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

// "GROUP *.a, *.b and *.c" of the entries of the table whose type is in the group.
std::string GroupPhrase(std::span<const TypePatterns> table, std::string_view group,
                        std::initializer_list<FileType> types) {
    // Collected first, because only the full count shows which pattern is the last and takes " and
    // ".
    std::vector<std::string_view> patterns;
    for (const TypePatterns& entry : table) {
        if (std::find(types.begin(), types.end(), entry.type) != types.end()) {
            const std::vector<std::string_view> more = PatternsOf(entry);
            patterns.insert(patterns.end(), more.begin(), more.end());
        }
    }
    std::string phrase(group);
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        // Testing i == 0 first gives a lone pattern a plain space instead of " and ". With no
        // patterns the group name stands alone.
        phrase += i == 0 ? " " : i + 1 == patterns.size() ? " and " : ", ";
        phrase += patterns[i];
    }
    return phrase;
}

}  // namespace

std::string KnownTypesSentence() {
    // XML documents are markup too, only filtered more strictly.
    return "Known types: " +
           GroupPhrase(kWindowTypes, "markup", {FileType::Markup, FileType::XmlDocument}) + "; " +
           GroupPhrase(kWindowTypes, "style sheets", {FileType::StyleSheet}) + "; " +
           GroupPhrase(kWindowTypes, "plain text", {FileType::PlainText}) +
           "; with the safe profile also " +
           GroupPhrase(kSafeProfileTypes, "scripts", {FileType::Script}) + ", " +
           GroupPhrase(kSafeProfileTypes, "JSON", {FileType::Json}) + " and " +
           GroupPhrase(kSafeProfileTypes, "SVG images", {FileType::SvgImage}) +
           "; in any letter case.";
}

TypeFilter::TypeFilter(const std::vector<std::string>& extensions, Profile profile)
    : profile_(profile) {
    for (const std::string& extension : extensions) {
        patterns_.push_back(AsciiLower(ExtensionPattern(extension)));
    }
}

bool TypeFilter::Takes(std::string_view file_name) const {
    // The profile counts only here; extensions the user names are matched without it, so they can
    // take files of no known type.
    if (patterns_.empty()) {
        return KnownTypeOf(file_name, profile_).has_value();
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
    // The dot belongs to the ending: "a.HTML" becomes an XML document, while "a.shtml" keeps its
    // type.
    for (const std::string_view extension : {".html", ".htm"}) {
        if (name.ends_with(extension)) return FileType::XmlDocument;
    }
    return type;
}

}  // namespace tersanova::cli
