#include "engine/caption.h"

#include <gtest/gtest.h>

namespace tersanova {
namespace {

struct CaptionCase {
    const char* path;
    const char* caption;
};

class Captions : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(Captions, TakeWhatFollowsTheLastSlash) {
    EXPECT_EQ(FileNameCaption(GetParam().path), GetParam().caption);
}

INSTANTIATE_TEST_SUITE_P(Paths, Captions,
                         ::testing::Values(CaptionCase{"/home/ewa/www/index.htm", "index.htm"},
                                           CaptionCase{"index.htm", "index.htm"},
                                           CaptionCase{"/www/", ""},
                                           CaptionCase{"/srv/a\\b:c.htm", "a\\b:c.htm"},
                                           CaptionCase{"", ""}));

}  // namespace
}  // namespace tersanova
