#include "engine/terminal_text.h"

#include <gtest/gtest.h>

namespace tersanova {
namespace {

struct EscapeCase {
    const char* text;
    CharsetKind kind;
    const char* shown;
};

class TerminalText : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(TerminalText, ShowsControlCharactersAsEscapes) {
    EXPECT_EQ(EscapeForTerminal(GetParam().text, GetParam().kind), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalText,
    ::testing::Values(
        EscapeCase{"plain.html", CharsetKind::Utf8, "plain.html"},
        EscapeCase{"\x1b]0;title\x07", CharsetKind::Utf8, "\\x1B]0;title\\x07"},
        EscapeCase{"a\tb\nc\rd\x7f", CharsetKind::SingleByte, "a\\x09b\\x0Ac\\x0Dd\\x7F"},
        // C1 in UTF-8: U+009B is C2 9B; U+00A0 and other characters stay.
        EscapeCase{"\xc2\x9b"
                   "1m \xc2\xa0 \xc3\xa9 \xe2\x82\xac",
                   CharsetKind::Utf8, "\\xC2\\x9B1m \xc2\xa0 \xc3\xa9 \xe2\x82\xac"},
        // Stray bytes 0x80-0x9F in UTF-8 are escaped; continuation bytes of valid characters not.
        EscapeCase{"\x9b"
                   "x \xe2\x80\x9c",
                   CharsetKind::Utf8, "\\x9Bx \xe2\x80\x9c"},
        EscapeCase{"\xff\xa0", CharsetKind::Utf8, "\xff\xa0"},
        // Single-byte charsets: raw 0x80-0x9F are C1; 0xA0 and above are letters.
        EscapeCase{"\x9b\x85\xa0\xe9", CharsetKind::SingleByte, "\\x9B\\x85\xa0\xe9"},
        // Double-byte charsets: trail bytes take values from 0x80 on, so they pass.
        EscapeCase{"\x81\x9b\x1b", CharsetKind::DoubleByte, "\x81\x9b\\x1B"}));

TEST(TerminalText, KeepsNulBytesVisible) {
    EXPECT_EQ(EscapeForTerminal(std::string("a\0b", 3), CharsetKind::Utf8), "a\\x00b");
}

}  // namespace
}  // namespace tersanova
