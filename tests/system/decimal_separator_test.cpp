#include "system/decimal_separator.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

namespace tersanova {
namespace {

TEST(DecimalSeparator, IsTheLocalesOneByteSeparatorElseAFullStop) {
    EXPECT_EQ(DecimalSeparatorOf("C"), ".");
    EXPECT_EQ(DecimalSeparatorOf("pl_PL.UTF-8"), ",");
    EXPECT_EQ(DecimalSeparatorOf("de_DE.ISO-8859-1"), ",");
    EXPECT_EQ(DecimalSeparatorOf("ps_AF.UTF-8"), ".");  // U+066B: longer than one byte
    EXPECT_EQ(DecimalSeparatorOf("xx_XX.NOPE"), ".");
}

TEST(DecimalSeparator, UserLocaleComesFromTheEnvironmentNotTheProcess) {
    const std::string before = std::setlocale(LC_ALL, nullptr);
    setenv("LC_ALL", "pl_PL.UTF-8", 1);
    EXPECT_EQ(UserDecimalSeparator(), ",");
    unsetenv("LC_ALL");
    setenv("LC_NUMERIC", "pl_PL.UTF-8", 1);
    EXPECT_EQ(UserDecimalSeparator(), ",");
    unsetenv("LC_NUMERIC");
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
    EXPECT_EQ(std::localeconv()->decimal_point, std::string("."));
}

}  // namespace
}  // namespace tersanova
