// A temporary folder with real files, and a way to run the built tersanova-cli in it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "process.h"

namespace tersanova::testing {

class CliTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the command in the temporary folder, in the given locale (C.UTF-8 unless told).
    ProcessResult Cli(const std::vector<std::string>& args, const std::string& input = {},
                      const std::string& locale = "C.UTF-8") const;

    // Paths relative to the temporary folder.
    std::string Path(const std::string& relative) const;
    void Write(const std::string& relative, const std::string& bytes) const;
    std::string Read(const std::string& relative) const;

    // Runs later commands as an unprivileged user when the tests run as root, so permission bits
    // hold for them; gives the temporary folder to that user. False when not root (the bits
    // hold anyway).
    bool RunUnprivileged();

    std::filesystem::path folder_;
    int uid_ = -1;
};

}  // namespace tersanova::testing
