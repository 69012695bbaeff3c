#include <gtest/gtest.h>

#include <string>

#include "engine/kernels.h"

namespace tersanova {
namespace {

TEST(KernelChoice, ThePlainKernelIsAlwaysThereAndLast) {
    ASSERT_FALSE(SupportedKernels().empty());
    EXPECT_STREQ(SupportedKernels().back()->name, "plain");
    EXPECT_EQ(FindKernel("plain"), SupportedKernels().back());
}

TEST(KernelChoice, WithoutARequestTheFastestIsChosen) {
    std::string note = "stale";
    EXPECT_EQ(&ChooseKernel(nullptr, note), SupportedKernels().front());
    EXPECT_EQ(note, "");
    EXPECT_EQ(&ChooseKernel("", note), SupportedKernels().front());
}

TEST(KernelChoice, EverySupportedKernelCanBeForced) {
    for (const Kernel* kernel : SupportedKernels()) {
        std::string note;
        EXPECT_EQ(&ChooseKernel(kernel->name, note), kernel);
        EXPECT_EQ(note, "");
    }
}

TEST(KernelChoice, AnUnknownRequestFallsBackToTheFastestWithANote) {
    std::string note;
    EXPECT_EQ(&ChooseKernel("avx9000", note), SupportedKernels().front());
    EXPECT_NE(note.find("TERSANOVA_KERNEL=avx9000"), std::string::npos) << note;
    EXPECT_NE(note.find("plain"), std::string::npos) << note;
    EXPECT_EQ(FindKernel("avx9000"), nullptr);
    EXPECT_EQ(FindKernel("PLAIN"), nullptr);
}

TEST(KernelChoice, TheActiveKernelIsASupportedOne) {
    EXPECT_EQ(FindKernel(ActiveKernel().name), &ActiveKernel());
}

}  // namespace
}  // namespace tersanova
