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
    {"*.xml", FileType::XmlDocument},
};

// The name patterns of an entry, in its order.
std::vector<std::string_view> PatternsOf(const KnownTypeEntry& entry);

// The type of a file by its name (without folder), or none when it is of no known type. Letters
// compare without regard to ASCII case, as the dialog's patterns always did.
std::optional<FileType> KnownTypeOf(std::string_view file_name);

// The type a page of that name is read as: .html and .htm markup as XHTML (an XML document)
// when `xhtml` says the site sends them so; any other as it is.
FileType TypeAsSent(FileType type, std::string_view file_name, bool xhtml);

// The known types as a sentence of the help: "Known types: markup *.htm, ... and *.xml; style
// sheets *.css; plain text *.txt; in any letter case."
std::string KnownTypesSentence();

// The names --type takes for the text of standard input, with the type each means, in the order
// the help and the messages give them.
struct InputTypeName {
    std::string_view name;
    FileType type;
};
inline constexpr InputTypeName kInputTypeNames[] = {
    {"html", FileType::Markup},
    {"css", FileType::StyleSheet},
    {"txt", FileType::PlainText},
};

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
