#include "engine/error_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tersanova {
namespace {

struct StopCase {
    std::string message;
    std::string shown;
};

class FinalStop : public ::testing::TestWithParam<StopCase> {};

TEST_P(FinalStop, IsAddedAfterCodesAboveFullStopOnly) {
    EXPECT_EQ(WithFinalStop(GetParam().message), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, FinalStop,
    ::testing::Values(
        StopCase{"", ""},
        StopCase{"Cannot open file /www/index.html", "Cannot open file /www/index.html."},
        StopCase{"Stream write error", "Stream write error."},
        StopCase{"Ends in a digit 7", "Ends in a digit 7."},
        StopCase{"Question?", "Question?."},                           // "?" (0x3F) sorts after "."
        StopCase{"Colon:", "Colon:."}, StopCase{"Slash/", "Slash/."},  // 0x3A, 0x2F: just above
        StopCase{"Already.", "Already."}, StopCase{"Bang!", "Bang!"},
        StopCase{"(paren)", "(paren)"}, StopCase{"Comma,", "Comma,"}, StopCase{"Dash-", "Dash-"},
        StopCase{"Space ", "Space "}, StopCase{"Tab\t", "Tab\t"},
        StopCase{"Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87",
                 "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87."},    // UTF-8
        StopCase{"\x93\xfa\x96\x7b", "\x93\xfa\x96\x7b."},  // Shift_JIS, trail byte 0x7B
        StopCase{"Latin-2 \xB1", "Latin-2 \xB1."},
        StopCase{std::string("nul\0", 4), std::string("nul\0", 4)}));

}  // namespace
}  // namespace tersanova
