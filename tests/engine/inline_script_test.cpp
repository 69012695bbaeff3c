/*
 * Checks how the text of a page's script element is classed and then made small. InlineScriptOf
 * turns the element's type and language into a kind, and Filtered hands a text of a given kind to
 * FilterInlineScript and returns what it wrote. The last test goes round both and calls
 * FilterJavaScript directly, comparing MarkerCounts of its input and output.
 */
#include "engine/script/inline_script.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/script/js_filter.h"

namespace tersanova {
namespace {

// A type that is present decides alone, even when it is empty: "" beside "vbscript" is JavaScript,
// while "vbscript" without a type is Data. Case and the whitespace around a type do not count, yet
// " " is not the same as "" and gives Data. A type is compared as written, so
// "text&#47;javascript" is not decoded and a charset parameter makes it Data.
TEST(InlineScript, TheTypeAndLanguageSayWhatTheTextIs) {
    // An absent attribute and an empty one are different inputs, hence optional rather than an
    // empty string.
    const std::optional<std::string_view> none;
    const struct {
        std::optional<std::string_view> type;
        std::optional<std::string_view> language;
        InlineScript kind;
    } cases[] = {
        {none, none, InlineScript::JavaScript},
        {"", none, InlineScript::JavaScript},
        {"", "vbscript", InlineScript::JavaScript},
        {"text/javascript", none, InlineScript::JavaScript},
        {" \tTEXT/JavaScript\n", none, InlineScript::JavaScript},
        {"application/x-javascript", none, InlineScript::JavaScript},
        {"text/javascript1.5", none, InlineScript::JavaScript},
        {"module", none, InlineScript::JavaScript},
        {"MODULE", none, InlineScript::JavaScript},
        {"text/javascript; charset=utf-8", none, InlineScript::Data},
        {"text&#47;javascript", none, InlineScript::Data},
        {"text/template", none, InlineScript::Data},
        {"text/x-handlebars-template", none, InlineScript::Data},
        {" ", none, InlineScript::Data},
        {"application/json", none, InlineScript::Json},
        {"Application/LD+JSON", none, InlineScript::Json},
        {"importmap", none, InlineScript::Json},
        {"speculationrules", none, InlineScript::Data},
        {none, "JavaScript", InlineScript::JavaScript},
        {none, "javascript1.2", InlineScript::JavaScript},
        {none, "", InlineScript::JavaScript},
        {none, "vbscript", InlineScript::Data},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InlineScriptOf(c.type, c.language), c.kind)
            << c.type.value_or("(none)") << " / " << c.language.value_or("(none)");
    }
}

std::string Filtered(InlineScript kind, const std::string& text, const char** why = nullptr) {
    // The filter is given no size for its output, so the buffer has the size of the input, which
    // the result must never exceed; written then cuts it to length.
    std::string out(text.size(), '\0');
    const ReadResult result = FilterInlineScript(kind, text.data(), text.size(), out.data());
    // Set on success too, when it becomes null, so a caller's earlier reason does not linger.
    if (why != nullptr) *why = result.unreadable;
    out.resize(result.written);
    return out;
}

TEST(InlineScript, EachKindIsMadeSmallItsWay) {
    // The lines with "<!--" and "-->" stay, while the plain note goes. The line break before
    // "//-->" stays as well, but the one after "var a=1;" is not needed.
    EXPECT_EQ(Filtered(InlineScript::JavaScript, "\n<!--\nvar a = 1 ;\n// note\nf( a )\n//-->\n"),
              "<!--\nvar a=1;f(a)\n//-->");
    // The two halves of the end tag must stay separate strings: joined, they would spell an end
    // tag that closes the script element early.
    EXPECT_EQ(Filtered(InlineScript::JavaScript, "if (a < b) { x = '</scr' + 'ipt>' }"),
              "if(a<b){x='</scr'+'ipt>'}");
    EXPECT_EQ(Filtered(InlineScript::Json, "{ \"@type\" : \"Thing\" }\n"), "{\"@type\":\"Thing\"}");
    EXPECT_EQ(Filtered(InlineScript::Data, "  <p> {{ a }} </p>  "), "  <p> {{ a }} </p>  ");
    const char* why = nullptr;
    // Even the leading space and the final line feed come back, because a script that cannot be
    // read is copied whole.
    EXPECT_EQ(Filtered(InlineScript::JavaScript, " var s = 'open\n", &why), " var s = 'open\n");
    EXPECT_STREQ(why, "an unterminated string");
}

// How often each marker of the page's parser occurs in a text, without regard to case.
std::vector<int> MarkerCounts(std::string text) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which bytes above 0x7F can be as plain char.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::vector<int> counts;
    // "<script" does not match inside "</script", as the slash stands between, so start and end
    // tags are counted apart.
    for (const std::string marker : {"<!--", "-->", "<script", "</script"}) {
        int count = 0;
        for (std::size_t at = text.find(marker); at != std::string::npos;
             at = text.find(marker, at + 1)) {
            ++count;
        }
        counts.push_back(count);
    }
    return counts;
}

// The script filter itself, before any check of its result, makes no marker in a page's
// script: random sequences of the tokens they could be made of.
TEST(InlineScript, TheFilterMakesNoMarkerOfItsOwn) {
    // Some pieces are comments that carry markers themselves, so a marker that vanishes fails the
    // test just as a new one does. For "<", " ", "script" the space has to stay: "<script" would
    // raise that count from 0 to 1.
    const std::vector<std::string> pieces = {"<",        "!",      "--",     "-", ">",
                                             "/",        "script", "SCRIPT", "a", "=",
                                             "/script/", "'s'",    "(",      ")", "/*<script>*/",
                                             "// -->\n", "/* x */"};
    const std::vector<std::string> gaps = {"", " ", "\n", "/**/", "// c\n"};
    // A fixed seed gives the same sequences on each run, so a failure can be repeated.
    std::mt19937 rng(2027);
    std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
    std::uniform_int_distribution<std::size_t> gap(0, gaps.size() - 1);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        for (int k = 0; k < 10; ++k) text += pieces[piece(rng)] + gaps[gap(rng)];
        std::string out(text.size(), '\0');
        // The reason for an unreadable text is not looked at: such a text is copied as it is, and
        // its counts agree anyway.
        out.resize(FilterJavaScript(text.data(), text.size(), out.data(), {.inline_script = true})
                       .written);
        ASSERT_EQ(MarkerCounts(out), MarkerCounts(text))
            << ::testing::PrintToString(text) << " -> " << ::testing::PrintToString(out);
    }
}

}  // namespace
}  // namespace tersanova
