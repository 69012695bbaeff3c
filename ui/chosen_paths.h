// The open dialog's answer, turned into full paths, and its filter string. No window code here.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tersanova {

// The most characters the dialog's answer may take: the folder and every name, each closed by a
// NUL, plus one closing NUL.
inline constexpr std::size_t kOpenAnswerLimit = 65519;

// The full paths of the chosen names, in their order: each name joined to the folder with one "/"
// (none added when the folder ends in "/"); a name that is already absolute is taken as it is.
// Empty (the dialog counts as cancelled) when the answer would not fit in kOpenAnswerLimit.
std::optional<std::vector<std::string>> ChosenPaths(const std::string& folder,
                                                    const std::vector<std::string>& names);

// The names in the open dialog's file-name box, as typed and in the typed order: the text inside
// each pair of double quotes when the box holds a quote (`"a.htm" "b.css"`), else the whole text as
// one name. Empty names are left out. A name "~" or starting with "~/" stands for the home folder.
std::vector<std::string> TypedNames(const std::string& box, const std::string& home);

// The name patterns the file-name box holds, when it holds patterns instead of names: text with a
// "*" or "?" and no quote, split at spaces and ";" (`*.css`, `*.htm;*.html`). Empty otherwise. The
// dialog then shows only the files that match, and the choice goes on.
std::vector<std::string> TypedPatterns(const std::string& box);

// One entry of a filter string "description|patterns|description|patterns...".
struct FilterEntry {
    std::string description;
    std::vector<std::string> patterns;  // split at ";"
};
std::vector<FilterEntry> ParseFilter(const std::string& filter);

}  // namespace tersanova
