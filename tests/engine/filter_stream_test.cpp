#include "engine/filter_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "engine/filter_markup.h"
#include "engine/filter_text.h"
#include "engine/kernels.h"
#include "support/filter_cases.h"
#include "support/normalised.h"
#include "support/notation.h"

namespace tersanova {
namespace {

using testing::Bytes;

// Random texts drawn mostly from the bytes the filter and the line-break rule look at.
std::string RandomText(std::mt19937& rng, std::size_t length) {
    static const char kAlphabet[] = {' ',  ' ', ' ',  '\t',   '\r',   '\r',   '\n',
                                     '\n', '<', '!',  '-',    '-',    '-',    '>',
                                     'a',  'b', '\0', '\x80', '\xff', '\xa0', '\xc4'};
    static const char* const kPatterns[] = {"<!--", "-->", "<!-", "--", "  "};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 1);
    std::uniform_int_distribution<std::size_t> pattern(0, 5 * std::size(kPatterns) - 1);
    std::string text;
    while (text.size() < length) {
        const std::size_t p = pattern(rng);
        if (p < std::size(kPatterns)) {
            text += kPatterns[p];
        } else {
            text += kAlphabet[pick(rng)];
        }
    }
    text.resize(length);
    return text;
}

std::string Filtered(const std::string& text) {
    std::string out(text.size(), '\0');
    MarkupFilterState state;
    out.resize(
        PlainKernel().filter_markup(text.data(), text.size(), out.data(), state, true).written);
    return out;
}

std::string Streamed(const std::string& text, std::size_t chunk_bytes) {
    std::string out;
    FilterStream stream(FilterKind::DefaultMarkup, chunk_bytes);
    stream.Run(text, [&](std::string_view piece) {
        EXPECT_FALSE(piece.empty());
        out.append(piece);
    });
    return out;
}

TEST(FilterOfRawBytes, EqualsTheFilterOfTheNormalisedText) {
    const Charset charsets[] = {Charset::SingleByte(), Charset::Utf8(),
                                Charset::FromLocale("zh_CN.GBK")};
    for (const testing::FilterCase& c : testing::kFilterCases) {
        const std::string in = Bytes(c.input);
        EXPECT_EQ(FilterMarkup(testing::Normalised(in, charsets[0])), FilterMarkup(in)) << c.shows;
    }
    std::mt19937 rng(1216);
    std::uniform_int_distribution<std::size_t> length(0, 120);
    for (int round = 0; round < 20000; ++round) {
        const std::string in = RandomText(rng, length(rng));
        const Charset& charset = charsets[static_cast<std::size_t>(round) % 3];
        ASSERT_EQ(FilterMarkup(testing::Normalised(in, charset)), FilterMarkup(in))
            << ::testing::PrintToString(in) << " in " << charset.Name();
    }
}

class ChunkSizes : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ChunkSizes, StreamedFilterEqualsTheWholeFilter) {
    const std::size_t chunk = GetParam();
    for (const testing::FilterCase& c : testing::kFilterCases) {
        EXPECT_EQ(Streamed(Bytes(c.input), chunk), Bytes(c.output)) << c.shows;
    }
    std::mt19937 rng(static_cast<unsigned>(chunk));
    std::uniform_int_distribution<std::size_t> length(0, 400);
    for (int round = 0; round < 3000; ++round) {
        const std::string text = RandomText(rng, length(rng));
        ASSERT_EQ(Streamed(text, chunk), Filtered(text)) << ::testing::PrintToString(text);
    }
}

TEST_P(ChunkSizes, LongStretchesWithoutACutAndLongCommentsStream) {
    const std::size_t chunk = GetParam();
    const std::string texts[] = {
        "p<!--" + std::string(1000, 'q') + "\r\n-- >",  // never closed
        "a" + std::string(300, ' ') + "b<!--" + std::string(500, 'x') + "-->c",
        "x<!--" + std::string(300, '-') + ">y" + std::string(200, '-') + "z",
        "<!--" + std::string(130, '<') + "-->",
    };
    FilterStream stream(FilterKind::DefaultMarkup,
                        chunk);  // one stream for every text: nothing carries over
    for (const std::string& text : texts) {
        std::string out;
        stream.Run(text, [&](std::string_view piece) { out.append(piece); });
        EXPECT_EQ(out, Filtered(text)) << text;
    }
}

// A whitespace run longer than the safe filter holds back: taken as it comes, whatever stands
// around it (before the body, between words, after a comment that goes, before a tag, at the
// end), with the same bytes as the whole text's and room that stays a piece or two.
TEST(SafeStream, LongWhitespaceRunsAreNotHeldWhole) {
    const std::string run(300 << 10, ' ');
    const std::string runs = run + "\n\t" + run;
    const std::string texts[] = {
        run,
        "<title>t</title>" + run + "<p>a" + runs + "b</p>",
        "<p>a <!-- c -->" + run + "<!-- d -->" + run + "b" + run,
        "<ul><li>x</li>" + runs + "</ul>" + run + "</body>" + run,
        "<pre>" + run + "</pre>" + run + "&amp;" + run,
        // Where a tag goes or stays by what follows the whitespace after it: too long a run
        // keeps the tag, in a stream as in the whole text.
        "<html>" + run + "<body>x",
        "<head><title>t</title></head>" + run + "<body>x",
    };
    for (const std::size_t chunk : {std::size_t{4} << 10, std::size_t{100} << 10}) {
        FilterStream stream(FilterKind::SafeMarkup, chunk);
        for (const std::string& text : texts) {
            std::string out;
            std::size_t most_room = 0;
            for (std::size_t at = 0; at < text.size(); at += chunk) {
                const std::span<char> room = stream.Room();
                most_room = std::max(most_room, room.size());
                const std::size_t count = std::min(chunk, text.size() - at);
                std::memcpy(room.data(), text.data() + at, count);
                stream.Put(count, [&](std::string_view piece) { out.append(piece); });
            }
            stream.Finish([&](std::string_view piece) { out.append(piece); });
            EXPECT_EQ(out, FilterText(FilterKind::SafeMarkup, text)) << text.substr(0, 40);
            // The pre's run is text as written; the others are held a piece or two at most.
            EXPECT_LE(most_room, 2 * std::max(chunk, std::size_t{64} << 10) + chunk)
                << text.substr(0, 40);
        }
    }
}

TEST_P(ChunkSizes, HandsOutTheOutputOfEachPieceAsItComes) {
    // Runs that leave no place free of '<', '-' and ' ' are not held back: after each piece the
    // output lacks at most what the last three bytes give.
    const std::size_t chunk = GetParam();
    for (const std::string unit : {" ", "a-", "a ", "-", "1-1 "}) {
        std::string text;
        while (text.size() < 3000) text += unit;
        const std::string whole = Filtered(text);
        FilterStream stream(FilterKind::DefaultMarkup, chunk);
        std::string out;
        const auto emit = [&](std::string_view piece) { out.append(piece); };
        for (std::size_t fed = 0; fed < text.size();) {
            const std::span<char> room = stream.Room();
            const std::size_t count = std::min(room.size(), text.size() - fed);
            std::memcpy(room.data(), text.data() + fed, count);
            fed += count;
            stream.Put(count, emit);
            ASSERT_EQ(out, whole.substr(0, out.size())) << unit;
            ASSERT_GE(out.size() + 3, Filtered(text.substr(0, fed)).size()) << unit << " " << fed;
        }
        stream.Finish(emit);
        EXPECT_EQ(out, whole) << unit;
    }
}

// Random pages and style sheets drawn from the constructs the filters of both profiles look at.
std::string RandomPage(std::mt19937& rng, std::size_t length) {
    // One string per theme, its pieces split at '|'.
    static const std::vector<std::string> kPieces = [] {
        const char* const themes[] = {
            " |  |\n|\r\n|\t|\f|a|b c|\xc4\x85|\x80",
            "<p>|</p>|<div>|</div>|<pre>|</pre>|<|>|\"|'|=|<a href=\"x  y\">",
            "<!--|-->|<!--[if IE]>|<![endif]-->|<!--#include x-->|<![CDATA[|]]>",
            "<script>|</script>|<style>|</style>|<?php |?>|<%|%>",
            "/*|*/|/*!|{|}|:|;",
        };
        std::vector<std::string> pieces;
        for (const std::string_view theme : themes) {
            for (std::size_t from = 0; from <= theme.size();) {
                const std::size_t bar = std::min(theme.find('|', from), theme.size());
                pieces.emplace_back(theme.substr(from, bar - from));
                from = bar + 1;
            }
        }
        pieces.emplace_back(1, '\0');
        return pieces;
    }();
    std::uniform_int_distribution<std::size_t> pick(0, kPieces.size() - 1);
    std::string text;
    while (text.size() < length) text += kPieces[pick(rng)];
    text.resize(length);
    return text;
}

// The one stream gives, for every kind of filter, the bytes the whole-text call gives, whatever
// the size of the pieces; and it starts over for the next text.
TEST_P(ChunkSizes, TheStreamOfEveryKindGivesTheWholeTextsBytes) {
    const std::size_t chunk = GetParam();
    std::string page;
    for (int k = 0; k < 30; ++k) {
        page += "<div class=\"x\">\n  <p>line  " + std::to_string(k) +
                "</p> <!-- note --> <pre>\n  kept  </pre>\n</div>\n";
    }
    page += "<!-- long comment " + std::string(500, '-') + " -->  tail  ";
    const std::string css = "a  {  color : red }  /* c */ " + std::string(300, ' ') + "b{}";
    const std::string script =
        "var a = 1 // c\n+ +b\n/* " + std::string(300, '*') + " */ x `${ y }`\n";
    const std::string svg = "<svg>\n  <text>  a  <tspan> b </tspan></text>\n</svg>\n";
    std::vector<std::string> texts = {
        page,        css, script, svg, "{ \"a\" : [ 1 ] }", "\"never", "", " ", "<!-- never closed",
        "<p\n  a='x"};
    std::mt19937 rng(static_cast<unsigned>(chunk) + 20);
    std::uniform_int_distribution<std::size_t> length(0, 600);
    for (int round = 0; round < 150; ++round) texts.push_back(RandomPage(rng, length(rng)));
    for (const FilterKind kind :
         {FilterKind::DefaultMarkup, FilterKind::SafeMarkup, FilterKind::SafeXml,
          FilterKind::SafeCss, FilterKind::SafeSvg, FilterKind::SafeScript, FilterKind::SafeJson,
          FilterKind::Unchanged}) {
        FilterStream stream(kind, chunk);
        std::size_t round = 0;
        for (const std::string& text : texts) {
            // The length told beforehand, or a wrong one, is only a hint.
            const std::size_t expected[] = {0, text.size(), text.size() / 2, 2 * text.size() + 7};
            if (round % 4 != 0) stream.Expect(expected[round % 4]);
            ++round;
            std::string out;
            stream.Run(text, [&out](std::string_view piece) { out += piece; });
            ASSERT_EQ(out, FilterText(kind, text))
                << "kind " << static_cast<int>(kind) << ": " << ::testing::PrintToString(text);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ChunkSizes,
                         ::testing::Values(1, 2, 3, 4, 5, 6, 7, 8, 31, 63, 64, 65, 100, 4096));

}  // namespace
}  // namespace tersanova
