/*
 * Checks the helpers for large strings and the in-place markup filter by what a caller can
 * observe: the length, the content, and agreement with the filter that copies.
 */
#include "engine/large_text.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/filter_markup.h"

namespace tersanova {
namespace {

TEST(LargeText, HoldsZeroBytesOfTheLengthAskedForSmallOrLarge) {
    for (std::size_t length : {std::size_t{0}, std::size_t{100}, kLargeTextBytes + 12345}) {
        const Text text = LargeText(length);
        ASSERT_EQ(text.size(), length);
        EXPECT_EQ(text.find_first_not_of('\0'), std::string::npos);
    }
}

TEST(LargeText, AdviceIsHarmlessOnAnyRange) {
    Text text(3 * (std::size_t{2} << 20), 'x');
    AdviseHugePages(text.data(), text.size());
    AdviseHugePages(text.data() + 1, 10);
    // A null pointer with a length of zero has to be accepted too.
    AdviseHugePages(nullptr, 0);
    EXPECT_EQ(text.find_first_not_of('x'), std::string::npos);
}

TEST(FilterMarkupInPlace, GivesTheSameTextAsTheCopyingFilter) {
    std::string page;
    for (int k = 0; k < 2000; ++k) page += "<p>  Hello\r\n<!-- note -->\tworld  </p>\r\n";
    // A copy is filtered, because page is still needed unchanged as the input of FilterMarkup.
    std::string text = page;
    FilterMarkupInPlace(text);
    EXPECT_EQ(text, FilterMarkup(page));
}

}  // namespace
}  // namespace tersanova
