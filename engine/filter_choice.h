// Which filter a file gets: the default profile's markup filter for every file, or under the
// safe profile a filter by the file's type.
#pragma once

#include <string_view>

namespace tersanova {

enum class Profile {
    Default,  // the window program's filter: joins lines, removes everything in <!-- -->
    Safe,     // keeps what pages show and run
};

enum class FilterKind {
    DefaultMarkup,  // FilterMarkup
    SafeMarkup,     // SafeFilterMarkup
    SafeXml,        // SafeFilterMarkup on an XML document: tags keep their quotes
    SafeCss,        // SafeFilterCss
    Unchanged,      // plain text, where line breaks are content
};

// The filter for a file of that path (or name) under the profile: with the safe profile, ".css"
// files get the style sheet filter, ".txt" files are left unchanged, ".xml" files are XML and
// every other file is markup. Extensions compare without regard to ASCII case.
FilterKind FilterFor(Profile profile, std::string_view path);

}  // namespace tersanova
