// Parts of the safe machine on their own: where the tokenizer ends a tag, and where it ends a
// script, in each of the states script data can be in.
#include <gtest/gtest.h>

#include <string>

#include "engine/kernels/safe/script_data.h"
#include "engine/kernels/safe/tag_end.h"

namespace tersanova::kernels::safe {
namespace {

// Checks two scanners against tables of short markup. The tag scanner must return the offset just
// past the closing angle bracket, or 0 when the text runs out first. The script walker takes its
// start state through a reference and leaves the reached state there, so the tests compare stop
// offset, ended flag and final state together.
TEST(TagEndAsRead, EndsATagWhereTheTokenizerDoes) {
    struct Case {
        const char* tag;
        std::size_t end;  // 0: not ended in the text
    };
    // A quote hides an angle bracket only when it opens a value: in <a b=x"y>z the value is
    // already unquoted, so the tag ends at 9.
    const Case cases[] = {
        {"<a>x", 3},    {"<a b=\"x>y\">z", 11}, {"<a b='x\">y'>z", 12}, {"<a b=x\"y>z", 9},
        {"<a =b>z", 6}, {"<a b = c>z", 9},      {"<a b=\"c\"d>z", 10},  {"</a b>z", 6},
        {"<a/ b>z", 6}, {"<br/>z", 5},          {"<a b=\"c>", 0},       {"<a", 0},
    };
    for (const Case& c : cases) {
        const std::string t = c.tag;
        EXPECT_EQ(TagEndAsRead(t.data(), t.size(), 0), c.end) << c.tag;
    }
}

TEST(WalkScript, FollowsTheEscapedStatesToTheScriptsEnd) {
    struct Case {
        ScriptData from;
        const char* data;
        std::size_t stop;  // where the walk stops
        bool ended;
        ScriptData to;
    };
    using S = ScriptData;
    // When ended is true, stop is the offset of the end tag's less-than sign. In
    // <!--<script></script> the end tag only leaves the double state, so the walk runs through all
    // 21 characters and finishes in Escaped.
    const Case cases[] = {
        {S::Data, "a</script>", 1, true, S::Data},
        {S::Data, "a</scripts></SCRIPT\t>", 11, true, S::Data},
        {S::Data, "<!--a", 5, false, S::Escaped},
        {S::Data, "<!--</script>", 4, true, S::EscapedDashDash},
        {S::Data, "<!--<script></script>", 21, false, S::Escaped},
        {S::Data, "<!--<script>--></script>", 15, true, S::Data},
        {S::Data, "<!--<script>-></script>x", 24, false, S::Escaped},
        {S::Escaped, "-->x", 4, false, S::Data},
        {S::Escaped, "- ->x", 5, false, S::Escaped},
        {S::EscapedDashDash, "--->", 4, false, S::Data},
        {S::Double, "<scriptx </script/x", 19, false, S::Escaped},
        {S::DoubleDash, "->", 2, false, S::Data},
        {S::Escaped, "<script", 7, false, S::Double},
    };
    for (const Case& c : cases) {
        const std::string data = c.data;
        ScriptData in = c.from;
        const ScriptStop stop = WalkScript(data.data(), data.size(), 0, true, in);
        EXPECT_EQ(stop.at, c.stop) << c.data;
        EXPECT_EQ(stop.ended, c.ended) << c.data;
        EXPECT_EQ(in, c.to) << c.data;
    }
}

// With the flag false, a partial </scri stays unconsumed: the walk stops at its less-than sign,
// offset 2, with the state unchanged.
TEST(WalkScript, WaitsForWhatALessThanSignStartsAtTheTextsEnd) {
    const std::string data = "ab</scri";
    ScriptData in = ScriptData::Escaped;
    const ScriptStop stop = WalkScript(data.data(), data.size(), 0, false, in);
    EXPECT_EQ(stop.at, 2u);
    EXPECT_FALSE(stop.ended);
    EXPECT_EQ(in, ScriptData::Escaped);
}

}  // namespace
}  // namespace tersanova::kernels::safe
