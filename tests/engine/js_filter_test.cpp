#include "engine/script/js_filter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/script/js_chars.h"
#include "engine/script/js_lexer.h"

namespace tersanova {
namespace {

std::string Filtered(const std::string& text, script::LexerOptions options = {}) {
    std::string out(text.size(), '\0');
    const ReadResult result = FilterJavaScript(text.data(), text.size(), out.data(), options);
    EXPECT_EQ(result.unreadable, nullptr) << text;
    out.resize(result.written);
    return out;
}

struct Case {
    const char* in;
    const char* out;
};

// Tokens that would join, or read otherwise side by side, keep a space.
TEST(JavaScriptFilter, KeepsTheSpaceTokensNeed) {
    const Case cases[] = {
        {"a + +b", "a+ +b"},
        {"a - -b", "a- -b"},
        {"a + ++b", "a+ ++b"},
        {"a++ + b", "a+++b"},  // read as a ++ + b all the same
        {"a - --b", "a- --b"},
        {"1 .toString()", "1 .toString()"},
        {"1.5 .toFixed()", "1.5 .toFixed()"},
        {"a ? .5 : b", "a?.5:b"},
        {"a / /re/.source", "a/ /re/.source"},
        {"x = /re/ * 2", "x=/re/ *2"},
        {"a < !--b", "a< !--b"},
        {"a <! --b", "a<! --b"},
        {"a < script", "a<script"},  // only a page's parser reads tags in a script
        {"a ?. 5", "a?. 5"},
        {"a-- > b", "a-- >b"},
        {"a = > b", "a= >b"},
        {"var  x  =  typeof  y", "var x=typeof y"},
        {"return  \"s\"", "return\"s\""},
        {"x in  obj", "x in obj"},
        {"1 in  obj", "1 in obj"},
        {"static  #p", "static #p"},
        {"caf\xC3\xA9  = 1", "caf\xC3\xA9=1"},
        {"a /**/ b", "a b"},
        {"a/**/+/**/+b", "a+ +b"},
    };
    for (const Case& c : cases) EXPECT_EQ(Filtered(c.in), c.out) << c.in;
}

// A line break stays wherever it can matter, and only there.
TEST(JavaScriptFilter, KeepsTheLineBreaksThatMatter) {
    const Case cases[] = {
        {"a\nb", "a\nb"},
        {"a = 1\nb = 2", "a=1\nb=2"},
        {"a\n++b", "a\n++b"},
        {"a\n--b", "a\n--b"},
        {"return\na", "return\na"},
        {"break\nlabel", "break\nlabel"},
        {"continue\nlabel", "continue\nlabel"},
        {"throw\ne", "throw\ne"},
        {"yield\na", "yield\na"},
        {"var z = async\nfunction f() {}", "var z=async\nfunction f(){}"},
        {"a\n(b)", "a\n(b)"},
        {"a\n[b]", "a\n[b]"},
        {"a\n`t`", "a\n`t`"},
        {"x = 1\n/re/g.test(s)", "x=1/re/g.test(s)"},  // a division, so the line break goes
        {"class A { a\n*g() {} }", "class A{a\n*g(){}}"},
        {"a\n=> b", "a\n=>b"},
        {"\"use strict\"\nf()", "\"use strict\"\nf()"},
        {"a +\nb", "a+b"},
        {"a\n+ b", "a+b"},
        {"f(a,\n  b\n)", "f(a,b)"},
        {"x\n  .y()\n  .z()", "x.y().z()"},
        {"if (a) {\n  b()\n}\n", "if(a){b()}"},
        // After the head of if, for, while and with a statement follows: no semicolon goes in.
        {"if (a)\n  b()\nelse if (c)\n  d = /re/", "if(a)b()\nelse if(c)d=/re/"},
        {"for (;;)\n  x()\nwhile (a)\n  (b)()", "for(;;)x()\nwhile(a)(b)()"},
        {"do x()\nwhile (a)\ny()", "do x()\nwhile(a)y()"},
        {"if (a)\n++b", "if(a)\n++b"},
        {"f(a)\nb", "f(a)\nb"},
        {"o.if(a)\nb", "o.if(a)\nb"},
        {"o?.while(a)\nb", "o?.while(a)\nb"},
        {"a = b\n? c\n: d", "a=b?c:d"},
        {"a /* \n */ b", "a\nb"},
        {"a // c\nb", "a\nb"},
        {"a\r\n\r\nb", "a\nb"},
        {"a;\n-->b\n", "a;\n-->b"},
    };
    for (const Case& c : cases) EXPECT_EQ(Filtered(c.in), c.out) << c.in;
}

// Each keyword that decides what follows it is told from the words that only look like one.
TEST(JavaScriptFilter, TellsKeywordsByTheirWholeName) {
    using script::KeywordRoles;
    const std::uint8_t regex_object = script::kRegexAfter | script::kObjectAfter;
    const struct {
        const char* word;
        std::uint8_t roles;
    } cases[] = {
        {"return", regex_object | script::kNoBreakAfter},
        {"typeof", regex_object},
        {"instanceof", regex_object},
        {"in", regex_object},
        {"new", regex_object},
        {"delete", regex_object},
        {"void", regex_object},
        {"throw", regex_object | script::kNoBreakAfter},
        {"case", regex_object},
        {"yield", regex_object | script::kNoBreakAfter},
        {"await", regex_object | script::kNoBreakAfter},
        {"do", script::kRegexAfter},
        {"else", script::kRegexAfter},
        {"extends", script::kRegexAfter},
        {"if", script::kHeadAfter},
        {"while", script::kHeadAfter},
        {"for", script::kHeadAfter},
        {"with", script::kHeadAfter},
        {"break", script::kNoBreakAfter},
        {"continue", script::kNoBreakAfter},
        {"async", script::kNoBreakAfter},
        // Same first bytes, other lengths or other bytes after them; other cases; escapes.
        {"returns", 0},
        {"retu", 0},
        {"retry", 0},
        {"i", 0},
        {"if_", 0},
        {"ix", 0},
        {"fo", 0},
        {"Return", 0},
        {"IF", 0},
        {"\\u0069f", 0},
        {"instanceOf", 0},
        {"elseif", 0},
        {"#in", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(KeywordRoles(c.word), c.roles) << c.word;
}

// Literals, kept comments and characters outside ASCII stay byte for byte.
TEST(JavaScriptFilter, KeepsLiteralsAndWhatCommentsCarry) {
    const Case cases[] = {
        {"s = 'a  b' + \"c \\\" d\"", "s='a  b'+\"c \\\" d\""},
        {"s = 'a\\\n  b'", "s='a\\\n  b'"},
        {"s = 'a\\\r\n  b'", "s='a\\\r\n  b'"},
        {"t = `a  ${ b + `c ${ { d: 1 }.d }  e` }  f`", "t=`a  ${b+`c ${{d:1}.d}  e`}  f`"},
        {"t = `line\n  two`", "t=`line\n  two`"},
        {"r = a / b / c", "r=a/b/c"},
        {"r = (a) / 2 / b", "r=(a)/2/b"},
        {"r = x.return / 2 / y", "r=x.return/2/y"},
        {"return / a b /g", "return/ a b /g"},
        {"if (a) / a b /.test(c)", "if(a)/ a b /.test(c)"},
        {"r = / [/] \\/ /", "r=/ [/] \\/ /"},
        {"{}\n/ a /.test(s)", "{}\n/ a /.test(s)"},
        {"x = {} / 2", "x={}/2"},
        {"n = 0x1F + 1e+5 + 1_000n + .5e-3", "n=0x1F+1e+5+1_000n+.5e-3"},
        {"#!/usr/bin/env node\n\nvar a", "#!/usr/bin/env node\nvar a"},
        {"/*! MIT */\n/* gone */\nvar a", "/*! MIT */\nvar a"},
        {"/*@cc_on @*/ a", "/*@cc_on @*/ a"},
        {"a\n//# sourceMappingURL=a.js.map\n", "a\n//# sourceMappingURL=a.js.map"},
        {"a\n//# sourceURL=a.js", "a\n//# sourceURL=a.js"},
        {"a\n//# other\n", "a"},
        {"a <!-- kept  as is\nb", "a <!-- kept  as is\nb"},
        {"\xEF\xBB\xBFvar a", "\xEF\xBB\xBFvar a"},
        // A gap with whitespace outside ASCII keeps its whitespace as it is, a comment's line
        // break as a line feed.
        {"a\xC2\xA0 = 1", "a\xC2\xA0 =1"},
        {"a /*\n*/\xC2\xA0"
         "b // c\n\xE2\x80\x88"
         "c",
         "a \n\xC2\xA0"
         "b \n\xE2\x80\x88"
         "c"},
        {"\xE2\x80  \n  \xE2\x80", "\xE2\x80\n\xE2\x80"},  // stray bytes: no whitespace
        {"a\xE2\x80\xA8"
         "b",
         "a\xE2\x80\xA8"
         "b"},
        {"s = '\xE2\x80\xA8  \xE2\x80\xA9'", "s='\xE2\x80\xA8  \xE2\x80\xA9'"},
        {"\\u{1F600}  =  \\u0061", "\\u{1F600}=\\u0061"},
        {"\\u{61}  in  b", "\\u{61} in b"},
        {"\\u0061  =  '\xF0\x9F\x98\x80'", "\\u0061='\xF0\x9F\x98\x80'"},
        {"  \n ", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Filtered(c.in), c.out) << c.in;
}

// In a page, '<' never joins what follows, and comments the page's parser reads stay.
TEST(JavaScriptFilter, InAPageKeepsWhatTheParserReads) {
    const script::LexerOptions page{.inline_script = true};
    EXPECT_EQ(Filtered("a < script", page), "a< script");
    EXPECT_EQ(Filtered("a < /script/.source", page), "a< /script/.source");
    EXPECT_EQ(Filtered("a < SCRIPT", page), "a< SCRIPT");
    EXPECT_EQ(Filtered("a < b", page), "a<b");
    EXPECT_EQ(Filtered("a <! --b", page), "a<! --b");
    EXPECT_EQ(Filtered("a /* <script> */ b", page), "a /* <script> */ b");
    EXPECT_EQ(Filtered("a // -->\nb", page), "a // -->\nb");
    EXPECT_EQ(Filtered("a /* c */ b", page), "a b");
}

// A text that cannot be read with certainty is copied as it is, with the reason and its line.
TEST(JavaScriptFilter, KeepsWhatItCannotRead) {
    struct Unreadable {
        const char* text;
        const char* why;
        std::size_t line;
    };
    const Unreadable cases[] = {
        {"a\nb = 'open\n'", "an unterminated string", 2},
        {"t = `open ${ a }", "an unterminated template literal", 1},
        {"x = /open\n/", "an unterminated regular expression", 1},
        {"a /* open", "an unterminated comment", 1},
        {"f(a]", "brackets that do not pair", 1},
        {"f(a", "brackets that do not pair", 1},
        {"}", "brackets that do not pair", 1},
        {"a\n\n@ \\x", "an escape that is not valid", 3},
        {"\\u00zz", "an escape that is not valid", 1},
        {"\\u{}", "an escape that is not valid", 1},
        {"\x01", "a character no token starts with", 1},
    };
    for (const Unreadable& c : cases) {
        const std::string text = c.text;
        std::string out(text.size(), '\0');
        const ReadResult result = FilterJavaScript(text.data(), text.size(), out.data());
        ASSERT_NE(result.unreadable, nullptr) << c.text;
        EXPECT_STREQ(result.unreadable, c.why) << c.text;
        EXPECT_EQ(result.line, c.line) << c.text;
        EXPECT_EQ(out.substr(0, result.written), text);
    }
}

// The tokens of a text, as the filter's tokenizer reads them; empty when it cannot.
std::vector<std::string> Tokens(const std::string& text) {
    script::Lexer lexer(text, {});
    std::vector<std::string> tokens;
    while (true) {
        lexer.SkipGap();
        const script::Token token = lexer.Next();
        if (lexer.Error() != nullptr) return {};
        if (token.kind == script::TokenKind::End) return tokens;
        tokens.emplace_back(token.text);
    }
}

// Random sequences of tokens that join easily, with whitespace and comments between them: the
// output never holds more bytes, and reads as the same tokens in the same order.
TEST(JavaScriptFilter, RandomTokensReadTheSameAfterward) {
    const std::vector<std::string> pieces = {
        "+",  "++", "-",  "--",  "/",  "/=", "<",      "<<",  "!",      ">",     ">>", "=",
        "==", "=>", ".",  "?",   "?.", "*",  "**",     "&",   "&&",     "|",     "a",  "b1",
        "1",  ".5", "1.", "0x1", "1e", "in", "return", "'s'", "`t`",    "/re/g", ";",  ",",
        "(",  ")",  "{",  "}",   "[",  "]",  "#p",     "$",   "\\u0061"};
    const std::vector<std::string> gaps = {"",     " ",      "\n",     "\t",   "  \n  ",
                                           "/**/", "/*\n*/", "// c\n", "\r\n", "\xC2\xA0"};
    std::mt19937 rng(27);
    std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
    std::uniform_int_distribution<std::size_t> gap(0, gaps.size() - 1);
    int read = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        for (int k = 0; k < 12; ++k) text += pieces[piece(rng)] + gaps[gap(rng)];
        const std::vector<std::string> before = Tokens(text);
        std::string out(text.size(), '\0');
        const ReadResult result = FilterJavaScript(text.data(), text.size(), out.data());
        out.resize(result.written);
        if (result.unreadable != nullptr) {
            EXPECT_EQ(out, text);
            continue;
        }
        ++read;
        ASSERT_EQ(Tokens(out), before)
            << ::testing::PrintToString(text) << " -> " << ::testing::PrintToString(out);
    }
    EXPECT_GT(read, 300);  // the sequences are read often enough to say something
}

}  // namespace
}  // namespace tersanova
