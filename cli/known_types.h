// The web source files that a folder walk takes: the patterns of the open dialog's
// "Wszystkie znane typy" (all known types) entry.
#pragma once

#include <string_view>

namespace tersanova::cli {

inline constexpr std::string_view kKnownTypePatterns =
    "*.htm;*.html;*.jhtml;*.jhtm;*.php;*.php3;*.php4;*.phtm;*.pht;*.css;*.txt;*.shtml;*.shtm;*.sht;"
    "*.asp;*.cfml;*.cfm;*.xml";

// True when the name matches the wildcard pattern: "*" stands for any run of characters, "?" for
// one; letters compare without regard to ASCII case, as the dialog's patterns always did.
bool MatchesPattern(std::string_view name, std::string_view pattern);

// True when the file name (without folder) matches one of the known type patterns.
bool IsKnownType(std::string_view file_name);

}  // namespace tersanova::cli
