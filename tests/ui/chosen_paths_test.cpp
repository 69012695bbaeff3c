#include "ui/chosen_paths.h"

#include <gtest/gtest.h>

namespace tersanova {
namespace {

struct PathsCase {
    const char* name;
    std::string folder;
    std::vector<std::string> names;
    std::vector<std::string> paths;
};

class ChosenPathsTest : public ::testing::TestWithParam<PathsCase> {};

TEST_P(ChosenPathsTest, JoinsNamesToTheFolder) {
    std::optional<std::vector<std::string>> paths =
        ChosenPaths(GetParam().folder, GetParam().names);
    ASSERT_TRUE(paths.has_value());
    EXPECT_EQ(*paths, GetParam().paths);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ChosenPathsTest,
    ::testing::Values(
        PathsCase{"One", "/srv/www", {"index.htm"}, {"/srv/www/index.htm"}},
        PathsCase{
            "KeepsOrder", "/srv/www", {"b.htm", "a.htm"}, {"/srv/www/b.htm", "/srv/www/a.htm"}},
        PathsCase{"RootFolder", "/", {"a.htm"}, {"/a.htm"}},
        PathsCase{"FolderEndingInSlash", "/srv/", {"a.htm"}, {"/srv/a.htm"}},
        PathsCase{
            "AbsoluteName", "/srv/www", {"/etc/x.htm", "y.htm"}, {"/etc/x.htm", "/srv/www/y.htm"}},
        PathsCase{"NameWithSpaces", "/a b", {"c d.htm"}, {"/a b/c d.htm"}}),
    [](const ::testing::TestParamInfo<PathsCase>& info_) { return std::string(info_.param.name); });

TEST(ChosenPathsLimit, AnswerOfMoreThanTheLimitCountsAsCancelled) {
    // Folder, NUL, name, NUL, closing NUL: 10 + 1 + n + 1 + 1 characters.
    const std::string folder = "/0123456789";
    EXPECT_TRUE(ChosenPaths(folder.substr(0, 10), {std::string(kOpenAnswerLimit - 13, 'a')}));
    EXPECT_FALSE(ChosenPaths(folder.substr(0, 10), {std::string(kOpenAnswerLimit - 12, 'a')}));
    std::vector<std::string> many(10000, "name.htm");  // 10000 x 9 characters
    EXPECT_FALSE(ChosenPaths("/srv", many));
}

struct TypedCase {
    const char* name;
    std::string box;
    std::vector<std::string> names;
};

class TypedNamesTest : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedNamesTest, AreTheBoxsNamesInTheirOrder) {
    EXPECT_EQ(TypedNames(GetParam().box, "/home/ola"), GetParam().names);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, TypedNamesTest,
    ::testing::Values(
        TypedCase{"OneBareName", "index.htm", {"index.htm"}},
        TypedCase{"BareNameKeepsItsSpaces", " a b.htm", {" a b.htm"}},
        TypedCase{
            "QuotedInTypedOrder", R"("c.txt" "a.html" "b.css")", {"c.txt", "a.html", "b.css"}},
        TypedCase{"QuotedWithSpacesInside", R"("my page.htm"  "x.css")", {"my page.htm", "x.css"}},
        TypedCase{"UnclosedLastQuote", R"("a.htm" "b.htm)", {"a.htm", "b.htm"}},
        TypedCase{"EmptyQuotesLeftOut", R"("" "a.htm" "")", {"a.htm"}},
        TypedCase{"SameNameTwice", R"("a.htm" "a.htm")", {"a.htm", "a.htm"}},
        TypedCase{
            "AbsoluteAndRelative", R"("/srv/a.htm" "sub/b.htm")", {"/srv/a.htm", "sub/b.htm"}},
        TypedCase{"HomeFolder",
                  R"("~/a.htm" "~" "x~/b.htm")",
                  {"/home/ola/a.htm", "/home/ola", "x~/b.htm"}},
        TypedCase{"EmptyBox", "", {}}),
    [](const ::testing::TestParamInfo<TypedCase>& info_) { return std::string(info_.param.name); });

TEST(TypedPatterns, AreTheBoxsPatternsOrNothingForNames) {
    using Patterns = std::vector<std::string>;
    const std::pair<std::string, Patterns> cases[] = {
        {"*.css", {"*.css"}},
        {" *.htm;*.html  page?.php ", {"*.htm", "*.html", "page?.php"}},
        {"index.htm", {}},
        {R"("a*.htm" "b.htm")", {}},  // quoted: names, however odd
        {"", {}},
    };
    for (const auto& [box, patterns] : cases) EXPECT_EQ(TypedPatterns(box), patterns) << box;
}

TEST(FilterString, SplitsIntoEntriesOfPatterns) {
    std::vector<FilterEntry> entries = ParseFilter("HTML|*.htm;*.html|All|*.*");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].description, "HTML");
    EXPECT_EQ(entries[0].patterns, (std::vector<std::string>{"*.htm", "*.html"}));
    EXPECT_EQ(entries[1].patterns, (std::vector<std::string>{"*.*"}));
    EXPECT_TRUE(ParseFilter("").empty());
}

}  // namespace
}  // namespace tersanova
