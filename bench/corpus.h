// Texts to measure the filter on: generated web pages and, when installed, real documentation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tersanova::bench {

// Generated pages totalling about `bytes` bytes: indented markup with CR LF line breaks,
// comments, inline scripts and styles, runs of spaces. The same seed gives the same text.
std::string GeneratedPages(std::size_t bytes, std::uint32_t seed = 42);

// Pages shaped like generated documentation (navigation, headings, paragraphs with inline code
// and links, definition lists, tables, highlighted code listings), about `bytes` bytes in all,
// each from <!DOCTYPE html> to </html>. The same seed gives the same text.
std::string DocumentationPages(std::size_t bytes, std::uint32_t seed);

// A style sheet of about `bytes` bytes: rules with comments, at-rules and custom properties.
std::string StyleSheet(std::size_t bytes, std::uint32_t seed);

// Generated scripts totalling about `bytes` bytes: indented functions with comments, strings,
// template literals, regular expressions and line breaks where semicolons were left out.
std::string GeneratedScripts(std::size_t bytes);

// The hand-written scripts Debian's libjs-* and node-* packages install under
// /usr/share/javascript and /usr/share/nodejs (no *.min.* files), concatenated in sorted path
// order, each after a line break (a hashbang line made a line comment); empty when none is
// installed.
std::string LibraryScripts();

// All HTML files of Debian's python3.11-doc package, concatenated in sorted path order;
// empty when the package is not installed.
std::string PythonDocs();

}  // namespace tersanova::bench
