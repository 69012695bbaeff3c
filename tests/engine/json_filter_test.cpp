/*
 * Checks the JSON filter from both sides: a text it can read loses only the whitespace between its
 * tokens, and one it cannot read comes back byte for byte with a reason. Both tests go through
 * Filter, which hands back the result and the output together.
 */
#include "engine/script/json_filter.h"

#include <gtest/gtest.h>

#include <string>

namespace tersanova {
namespace {

// Sizes out to the input before the call and cuts it to the written length after it, so whatever
// out held before is gone.
ReadResult Filter(const std::string& text, std::string& out) {
    out.assign(text.size(), '\0');
    const ReadResult result = FilterJson(text.data(), text.size(), out.data());
    out.resize(result.written);
    return result;
}

TEST(JsonFilter, DropsTheWhitespaceBetweenTokensOnly) {
    // Strings keep their spaces and escapes, and numbers their spelling, as in -0.5e+10. A byte
    // order mark stays in front, though the space after it goes.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {" { \"a b\" : [ 1 , -0.5e+10 , true , false , null ] ,\r\n\t\"c\" : { } }\n",
         "{\"a b\":[1,-0.5e+10,true,false,null],\"c\":{}}"},
        {"[ \"\\\"  \\u00e9 \\n\" , \"\xC3\xA9  \" ]", "[\"\\\"  \\u00e9 \\n\",\"\xC3\xA9  \"]"},
        {"\xEF\xBB\xBF [ ]", "\xEF\xBB\xBF[]"},
        {" 12 ", "12"},
        {"[[[]]]", "[[[]]]"},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(Filter(c.in, out).unreadable, nullptr) << c.in;
        EXPECT_EQ(out, c.out) << c.in;
    }
}

TEST(JsonFilter, KeepsATextThatIsNotJsonAsItIs) {
    // The reason tells where reading stopped. In "[01]" the 0 is a whole number already, so the 1
    // stands where a comma or bracket belongs; in "[1.]" the number itself breaks off after its
    // point.
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"", "no value"},
        {"  \n", "no value"},
        {"{\"a\": 1", "an unfinished value"},
        {"[1 2]", "a missing ',' or closing bracket"},
        {"[1,]", "a character no value starts with"},
        {"{a: 1}", "a member without a name"},
        {"{\"a\" 1}", "a member without ':'"},
        {"[01]", "a missing ',' or closing bracket"},
        {"[1.]", "a number that is not valid"},
        {"[-]", "a number that is not valid"},
        {"[\"a\nb\"]", "a string that is not valid"},
        {"[\"\\x\"]", "a string that is not valid"},
        {"[\"\\u12\"]", "a string that is not valid"},
        {"[\"open", "a string that is not valid"},
        {"{} {}", "more text after the value"},
        {"[NaN]", "a character no value starts with"},
        {"// comment\n{}", "a character no value starts with"},
    };
    for (const auto& c : cases) {
        std::string out;
        const ReadResult result = Filter(c.text, out);
        // ASSERT ends the test at the first text wrongly taken for JSON, so the cases after it do
        // not run.
        ASSERT_NE(result.unreadable, nullptr) << c.text;
        EXPECT_STREQ(result.unreadable, c.why) << c.text;
        EXPECT_EQ(out, c.text);
    }
}

}  // namespace
}  // namespace tersanova
