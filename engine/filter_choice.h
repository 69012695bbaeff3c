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
    SafeSvg,        // the XML form on an SVG image: the whitespace of its text elements kept
    SafeScript,     // the safe profile's JavaScript filter
    SafeJson,       // the safe profile's JSON filter
    Unchanged,      // plain text, where line breaks are content
};

// What a text is, as far as the filters go.
enum class FileType {
    Markup,       // pages: HTML, PHP, SSI, ASP, ColdFusion
    XmlDocument,  // markup that is XML, where quotes and end tags are never optional
    StyleSheet,   // CSS
    PlainText,    // robots.txt and the like
    SvgImage,     // SVG: XML whose text elements show their whitespace
    Script,       // JavaScript: classic scripts, modules, CommonJS
    Json,         // JSON, web app manifests
};

// The filter for a text of that type under the profile: the default profile's markup filter for
// every type of the window program's (a script, JSON or SVG, which it would break, is left
// unchanged); with the safe profile, style sheets get the style sheet filter, plain text is left
// unchanged, XML documents get the safe markup filter's XML form, SVG images the same with their
// text elements' whitespace kept, scripts and JSON their own filters, and other markup the safe
// markup filter. Scripts, JSON and SVG are the safe profile's own types: the window program's
// dialog does not offer them.
FilterKind FilterFor(Profile profile, FileType type);

// The filter for a file of that path (or name) under the profile: FilterFor its type in the
// table of known types (file_types.h), a file of no type there being markup.
FilterKind FilterFor(Profile profile, std::string_view path);

}  // namespace tersanova
