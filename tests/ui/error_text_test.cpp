// The text of the error box for a table of messages.
#include <gtest/gtest.h>

#include <string>

#include "fixtures.h"

namespace tersanova {
namespace {

struct BoxTextCase {
    std::string message;
    QString shown;
};

class ErrorBoxTextTest : public testing::ApplicationTest,
                         public ::testing::WithParamInterface<BoxTextCase> {};

TEST_P(ErrorBoxTextTest, FullStopFollowsCharactersAboveIt) {
    application_->ShowException(Exception(GetParam().message));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ErrorBoxTextTest,
    ::testing::Values(
        BoxTextCase{"", ""},
        BoxTextCase{"Cannot open file /srv/www/index.html",
                    "Cannot open file /srv/www/index.html."},
        BoxTextCase{"Stream write error", "Stream write error."},
        BoxTextCase{"Ends in a digit 7", "Ends in a digit 7."}, BoxTextCase{"Really?", "Really?."},
        BoxTextCase{"Already closed.", "Already closed."}, BoxTextCase{"Loud!", "Loud!"},
        BoxTextCase{"Trailing space ", "Trailing space "}, BoxTextCase{"(aside)", "(aside)"},
        BoxTextCase{"a,", "a,"}, BoxTextCase{"a-", "a-"},
        BoxTextCase{"a/", "a/."},  // 0x2F, just above "."
        BoxTextCase{"Plik \xC5\x9B", QString::fromUtf8("Plik \xC5\x9B.")}));  // last byte 0x9B

}  // namespace
}  // namespace tersanova
