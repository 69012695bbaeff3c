// The web source files the command understands: the entries of the window program's open dialog,
// each with the type of text its files hold, and the extensions the user names instead for a walk.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/filter_choice.h"

namespace tersanova::cli {

// The type of the files a name pattern of the dialog matches.
struct KnownTypeEntry {
    std::string_view patterns;  // separated by ';'
    FileType type;
};

// The dialog's entries, in its order; together they make its "Wszystkie znane typy" (all known
// types) entry.
inline constexpr KnownTypeEntry kKnownTypes[] = {
    {"*.htm;*.html;*.jhtml;*.jhtm", FileType::Markup},
    {"*.php;*.php3;*.php4;*.phtm;*.pht", FileType::Markup},
    {"*.css", FileType::StyleSheet},
    {"*.txt", FileType::PlainText},
    {"*.shtml;*.shtm;*.sht", FileType::Markup},
    {"*.asp", FileType::Markup},
    {"*.cfml;*.cfm", FileType::Markup},
    {"*.xml", FileType::Markup},
};

// The type of a file by its name (without folder), or none when it is of no known type. Letters
// compare without regard to ASCII case, as the dialog's patterns always did.
std::optional<FileType> KnownTypeOf(std::string_view file_name);

// True when the file name (without folder) is of a known type.
bool IsKnownType(std::string_view file_name);

// Decides by file name (without folder) whether a folder walk takes a file.
class TypeFilter {
  public:
    // extensions: without the dot ("html"); none means the known types.
    explicit TypeFilter(const std::vector<std::string>& extensions = {});

    bool Takes(std::string_view file_name) const;

  private:
    std::vector<std::string> patterns_;  // fnmatch patterns, lower case; empty: the known types
};

}  // namespace tersanova::cli
