#include "ui/error_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tersanova {
namespace {

struct ErrorTextCase {
    std::string message;
    std::string shown;
};

class ErrorTextTest : public ::testing::TestWithParam<ErrorTextCase> {};

TEST_P(ErrorTextTest, AppendsAFullStopAfterCharactersAboveIt) {
    EXPECT_EQ(ErrorBoxText(GetParam().message), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ErrorTextTest,
    ::testing::Values(
        ErrorTextCase{"", ""},
        ErrorTextCase{"Cannot open file /srv/www/index.html",
                      "Cannot open file /srv/www/index.html."},
        ErrorTextCase{"Stream write error", "Stream write error."},
        ErrorTextCase{"Ends in a digit 7", "Ends in a digit 7."},
        ErrorTextCase{"Really?", "Really?."}, ErrorTextCase{"Already closed.", "Already closed."},
        ErrorTextCase{"Loud!", "Loud!"}, ErrorTextCase{"Trailing space ", "Trailing space "},
        ErrorTextCase{"(aside)", "(aside)"}, ErrorTextCase{"a,", "a,"}, ErrorTextCase{"a-", "a-"},
        ErrorTextCase{"a/", "a/."},                        // 0x2F, just above "."
        ErrorTextCase{"Plik \xC5\x9B", "Plik \xC5\x9B."},  // UTF-8: last byte 0x9B, unsigned
        ErrorTextCase{"Plik \xB6", "Plik \xB6."},          // single-byte charset, above 0x7F
        ErrorTextCase{std::string("nul\0", 4), std::string("nul\0", 4)}));

}  // namespace
}  // namespace tersanova
