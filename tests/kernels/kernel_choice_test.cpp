#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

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
        ASSERT_NE(kernel.safe, nullptr);
        EXPECT_STREQ(kernel.safe->name, kernel.name);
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

// The features a level lists, as the check asks for them.
std::vector<std::string_view> FeaturesOf(KernelLevel level) {
    std::vector<std::string_view> features;
    LevelRuns(level, [&](std::string_view feature) {
        features.push_back(feature);
        return true;
    });
    return features;
}

// A level runs only where every feature its kernels are built for is there: a processor missing
// any one of them never gets it, and the check knows every feature a level lists.
TEST(KernelChoice, ALevelNeedsEveryFeatureItsKernelsAreBuiltFor) {
    for (const KernelLevel level : {KernelLevel::Sse, KernelLevel::Avx2, KernelLevel::Avx512}) {
        const std::vector<std::string_view> features = FeaturesOf(level);
        ASSERT_FALSE(features.empty()) << KernelLevelName(level);
        for (const std::string_view missing : features) {
            EXPECT_FALSE(LevelRuns(level, [&](std::string_view f) { return f != missing; }))
                << KernelLevelName(level) << " without " << missing;
#if defined(__x86_64__) || defined(__i386__)
            EXPECT_TRUE(ProcessorHasFeature(missing).has_value())
                << KernelLevelName(level) << " lists " << missing << ", which is never checked";
#endif
        }
    }
    EXPECT_TRUE(LevelRuns(KernelLevel::Plain, [](std::string_view) { return false; }));
    EXPECT_FALSE(ProcessorHasFeature("avx9000").has_value());
}

// Each level this processor is said to run has every feature it lists.
TEST(KernelChoice, TheSupportedLevelsAreThoseWhoseFeaturesAreAllThere) {
    for (const KernelLevel level : SupportedKernelLevels()) {
        for (const std::string_view feature : FeaturesOf(level)) {
            EXPECT_EQ(ProcessorHasFeature(feature), true)
                << KernelLevelName(level) << " " << feature;
        }
    }
}

TEST(KernelChoice, TheActiveKernelIsThatOfTheActiveLevel) {
    EXPECT_EQ(&ActiveKernel(), &KernelOfLevel(ActiveKernelLevel()));
    EXPECT_EQ(FindKernel(ActiveKernel().name), &ActiveKernel());
}

}  // namespace
}  // namespace tersanova
