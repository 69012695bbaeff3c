// Texts the safe kernels are run over while the build profiles them: pages shaped like generated
// documentation (navigation, headings, paragraphs with inline code and links, definition lists,
// tables, highlighted code listings), a style sheet and scripts. The same seed gives the same
// text, so every build profiles the same run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tersanova::training {

// Pages of about `bytes` bytes in all, one after another, each from <!DOCTYPE html> to </html>.
std::string DocumentationPages(std::size_t bytes, std::uint32_t seed);

// A style sheet of about `bytes` bytes: rules with comments, nested at-rules and custom
// properties.
std::string StyleSheet(std::size_t bytes, std::uint32_t seed);

// Scripts of about `bytes` bytes: functions with comments, strings, template literals, regular
// expressions and statements without semicolons.
std::string Scripts(std::size_t bytes, std::uint32_t seed);

}  // namespace tersanova::training
