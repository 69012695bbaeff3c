// The web source files that a folder walk takes: the patterns of the open dialog's
// "Wszystkie znane typy" (all known types) entry, or the extensions the user names instead.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tersanova::cli {

inline constexpr std::string_view kKnownTypePatterns =
    "*.htm;*.html;*.jhtml;*.jhtm;*.php;*.php3;*.php4;*.phtm;*.pht;*.css;*.txt;*.shtml;*.shtm;*.sht;"
    "*.asp;*.cfml;*.cfm;*.xml";

// Decides by file name (without folder) whether a file is of a type to work on. Letters compare
// without regard to ASCII case, as the dialog's patterns always did.
class TypeFilter {
  public:
    // extensions: without the dot ("html"); none means the known types.
    explicit TypeFilter(const std::vector<std::string>& extensions = {});

    bool Takes(std::string_view file_name) const;

  private:
    std::vector<std::string> patterns_;  // fnmatch patterns, lower case
};

// True when the file name (without folder) matches one of the known type patterns.
bool IsKnownType(std::string_view file_name);

}  // namespace tersanova::cli
