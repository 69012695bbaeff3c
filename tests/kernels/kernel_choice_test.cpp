#include <gtest/gtest.h>

#include <string>

#include "engine/kernels.h"

namespace tersanova {
namespace {

TEST(KernelChoice, ThePlainKernelIsAlwaysThereAndLast) {
    ASSERT_FALSE(SupportedKernels().empty());
    EXPECT_EQ(SupportedKernels().back(), &PlainKernel());
    EXPECT_EQ(FindKernel("plain"), &PlainKernel());
    EXPECT_EQ(SupportedKernelLevels().back(), KernelLevel::Plain);
}

TEST(KernelChoice, EachSupportedLevelHasItsKernel) {
    ASSERT_EQ(SupportedKernels().size(), SupportedKernelLevels().size());
    for (std::size_t k = 0; k < SupportedKernels().size(); ++k) {
        const Kernel& kernel = *SupportedKernels()[k];
        EXPECT_EQ(kernel.level, SupportedKernelLevels()[k]);
        EXPECT_STREQ(kernel.name, KernelLevelName(kernel.level));
        EXPECT_EQ(&KernelOfLevel(kernel.level), &kernel);
    }
}

TEST(KernelChoice, WithoutARequestTheFastestIsChosen) {
    std::string note = "stale";
    EXPECT_EQ(ChooseKernelLevel(nullptr, note), SupportedKernelLevels().front());
    EXPECT_EQ(note, "");
    EXPECT_EQ(ChooseKernelLevel("", note), SupportedKernelLevels().front());
}

TEST(KernelChoice, EverySupportedLevelCanBeForced) {
    for (const KernelLevel level : SupportedKernelLevels()) {
        std::string note;
        EXPECT_EQ(ChooseKernelLevel(KernelLevelName(level), note), level);
        EXPECT_EQ(note, "");
    }
}

TEST(KernelChoice, AnUnknownRequestFallsBackToTheFastestWithANote) {
    std::string note;
    EXPECT_EQ(ChooseKernelLevel("avx9000", note), SupportedKernelLevels().front());
    EXPECT_NE(note.find("TERSANOVA_KERNEL=avx9000"), std::string::npos) << note;
    EXPECT_NE(note.find("plain"), std::string::npos) << note;
    EXPECT_EQ(FindKernel("avx9000"), nullptr);
    EXPECT_EQ(FindKernel("PLAIN"), nullptr);
    EXPECT_FALSE(FindKernelLevel("avx9000").has_value());
}

TEST(KernelChoice, TheActiveKernelIsThatOfTheActiveLevel) {
    EXPECT_EQ(&ActiveKernel(), &KernelOfLevel(ActiveKernelLevel()));
    EXPECT_EQ(FindKernel(ActiveKernel().name), &ActiveKernel());
}

}  // namespace
}  // namespace tersanova
