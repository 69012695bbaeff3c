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
    SafeMarkup,     // the safe profile's markup filter
    SafeXml,        // the same on an XML document: tags keep their quotes
    SafeCss,        // the safe profile's style sheet filter
    Unchanged,      // plain text, where line breaks are content
};

// What a text is, as far as the filters go.
enum class FileType {
    Markup,       // pages: HTML, PHP, SSI, ASP, ColdFusion
    XmlDocument,  // markup that is XML, where quotes and end tags are never optional
    StyleSheet,   // CSS
    PlainText,    // robots.txt and the like
};

// The filter for a text of that type under the profile: the default profile's markup filter for
// every type; with the safe profile, style sheets get the style sheet filter, plain text is left
// unchanged, XML documents get the safe markup filter's XML form and other markup the safe
// markup filter.
FilterKind FilterFor(Profile profile, FileType type);

// The filter for a file of that path (or name) under the profile: with the safe profile, ".css"
// files are style sheets, ".txt" files plain text, ".xml" files XML and every other file is
// markup. Extensions compare without regard to ASCII case.
FilterKind FilterFor(Profile profile, std::string_view path);

}  // namespace tersanova
