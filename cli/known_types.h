// The web source files the command understands: the entries of the window program's open dialog,
// each with the type of text its files hold, and the extensions the user names instead for a walk.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/file_types.h"
#include "engine/filter_choice.h"

namespace tersanova::cli {

// The window program's open dialog entries (file_types.h), in its order.
using KnownTypeEntry = TypePatterns;
inline constexpr const auto& kKnownTypes = kWindowTypes;

// The type a page of that name is read as: .html and .htm markup as XHTML (an XML document)
// when `xhtml` says the site sends them so; any other as it is.
FileType TypeAsSent(FileType type, std::string_view file_name, bool xhtml);

// The known types as a sentence of the help: "Known types: markup *.htm, ... and *.xml; style
// sheets *.css; plain text *.txt; with the safe profile also scripts *.js, ...; in any letter
// case."
std::string KnownTypesSentence();

// The names --type takes for the text of standard input, with the type each means, in the order
// the help and the messages give them.
struct InputTypeName {
    std::string_view name;
    FileType type;
};
inline constexpr InputTypeName kInputTypeNames[] = {
    {"html", FileType::Markup}, {"css", FileType::StyleSheet}, {"txt", FileType::PlainText},
    {"js", FileType::Script},   {"json", FileType::Json},      {"svg", FileType::SvgImage},
};

// Decides by file name (without folder) whether a folder walk takes a file.
class TypeFilter {
  public:
    // extensions: without the dot ("html"); none means the types the profile knows.
    explicit TypeFilter(const std::vector<std::string>& extensions = {},
                        Profile profile = Profile::Safe);

    bool Takes(std::string_view file_name) const;

  private:
    std::vector<std::string> patterns_;  // fnmatch patterns, lower case; empty: the known types
    Profile profile_;
};

}  // namespace tersanova::cli
