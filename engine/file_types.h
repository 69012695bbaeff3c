// The web source file types, by name pattern: the one table the command, its walks, the window's
// open dialog (its entries, in its order) and the documentation follow.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "engine/filter_choice.h"

namespace tersanova {

// The type of the files a group of name patterns ("*.EXT", separated by ';') matches.
struct TypePatterns {
    std::string_view patterns;
    FileType type;
};

// The window program's open dialog entries, in its order; together they make its "Wszystkie
// znane typy" (all known types) entry. Both profiles read these.
inline constexpr TypePatterns kWindowTypes[] = {
    {"*.htm;*.html;*.jhtml;*.jhtm", FileType::Markup},
    {"*.php;*.php3;*.php4;*.phtm;*.pht", FileType::Markup},
    {"*.css", FileType::StyleSheet},
    {"*.txt", FileType::PlainText},
    {"*.shtml;*.shtm;*.sht", FileType::Markup},
    {"*.asp", FileType::Markup},
    {"*.cfml;*.cfm", FileType::Markup},
    {"*.xml", FileType::XmlDocument},
};

// The types only the safe profile reads: the window program's rule would break them.
inline constexpr TypePatterns kSafeProfileTypes[] = {
    {"*.js;*.mjs;*.cjs", FileType::Script},
    {"*.json;*.webmanifest", FileType::Json},
    {"*.svg", FileType::SvgImage},
};

// The name patterns of an entry, in its order.
std::vector<std::string_view> PatternsOf(const TypePatterns& entry);

// The type of a file by its name (without folder) under the profile, or none when the profile
// reads no file of that name. Letters compare without regard to ASCII case, as the dialog's
// patterns always did.
std::optional<FileType> KnownTypeOf(std::string_view file_name, Profile profile);

}  // namespace tersanova
