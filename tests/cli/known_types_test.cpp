// The known types are written once, in the command's table; the manual page names them by hand
// and must name exactly those.
#include "cli/known_types.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <span>
#include <sstream>
#include <string>

namespace tersanova::cli {
namespace {

std::set<std::string> TablePatterns() {
    std::set<std::string> patterns;
    for (const auto& table : {std::span<const TypePatterns>(kWindowTypes),
                              std::span<const TypePatterns>(kSafeProfileTypes)}) {
        for (const TypePatterns& entry : table) {
            for (const std::string_view pattern : PatternsOf(entry)) {
                patterns.emplace(pattern);
            }
        }
    }
    return patterns;
}

// The "*.EXT" names of the page; a pattern of an example that goes on after the extension
// ("*.min.*") is none.
std::set<std::string> PagePatterns(const std::string& page) {
    std::set<std::string> patterns;
    const std::regex name(R"(\*\.([A-Za-z0-9]+)(\.?))");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), name);
         it != std::sregex_iterator(); ++it) {
        if ((*it)[2].length() == 0) {
            patterns.insert("*." + (*it)[1].str());
        }
    }
    return patterns;
}

TEST(KnownTypes, TheManualPageNamesExactlyTheTableTypes) {
    std::ifstream in(TERSANOVA_CLI_MAN_PAGE);
    ASSERT_TRUE(in) << TERSANOVA_CLI_MAN_PAGE;
    std::stringstream page;
    page << in.rdbuf();
    EXPECT_EQ(PagePatterns(page.str()), TablePatterns());
}

TEST(KnownTypes, TheHelpSentenceNamesEveryTypeInTableOrder) {
    EXPECT_EQ(KnownTypesSentence(),
              "Known types: markup *.htm, *.html, *.jhtml, *.jhtm, *.php, *.php3, *.php4, *.phtm, "
              "*.pht, *.shtml, *.shtm, *.sht, *.asp, *.cfml, *.cfm and *.xml; style sheets *.css; "
              "plain text *.txt; with the safe profile also scripts *.js, *.mjs and *.cjs, JSON "
              "*.json and *.webmanifest and SVG images *.svg; in any letter case.");
}

}  // namespace
}  // namespace tersanova::cli
