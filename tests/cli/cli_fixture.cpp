/*
 * Gives each test its own folder under the system's temporary directory and runs the built command
 * inside it. SetUp makes the folder, the file helpers work on paths below it, and TearDown removes
 * it. Cli hands uid_ to every run, so RunUnprivileged changes only the runs that come after it.
 */
#include "cli_fixture.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <random>

namespace tersanova::testing {

void CliTest::SetUp() {
    std::random_device random;
    folder_ = std::filesystem::temp_directory_path() /
              ("tersanova-cli-test-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(folder_);
}

void CliTest::TearDown() {
    std::error_code ignored;
    // Give every file its write bit back, so the folder can go.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_, ignored)) {
        // Links are not followed, so permissions of files outside the folder stay as they are.
        std::filesystem::permissions(
            entry.path(), std::filesystem::perms::owner_all,
            std::filesystem::perm_options::add | std::filesystem::perm_options::nofollow, ignored);
    }
    std::filesystem::remove_all(folder_, ignored);
}

ProcessResult CliTest::Cli(const std::vector<std::string>& args, const std::string& input,
                           const std::string& locale) const {
    return RunProcess(TERSANOVA_CLI_PATH, args, input,
                      {"LC_ALL=" + locale, "LOCPATH=" TERSANOVA_TEST_LOCALES}, folder_.string(),
                      uid_);
}

bool CliTest::RunUnprivileged() {
    if (geteuid() != 0) {
        return false;
    }
    constexpr int kNobody = 65534;
    uid_ = kNobody;
    std::error_code ignored;
    if (lchown(folder_.c_str(), kNobody, kNobody) != 0) {
        return false;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_, ignored)) {
        // Changes the owner of a link itself and not of its target.
        if (lchown(entry.path().c_str(), kNobody, kNobody) != 0) {
            return false;
        }
    }
    return true;
}

std::string CliTest::Path(const std::string& relative) const {
    return (folder_ / relative).string();
}

void CliTest::Write(const std::string& relative, const std::string& bytes) const {
    const std::filesystem::path path = folder_ / relative;
    // Makes missing parents, so a test can write site/b/c/deep.xml in one call.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string CliTest::Read(const std::string& relative) const {
    // A file that cannot be opened reads as empty text, with no error.
    std::ifstream in(folder_ / relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace tersanova::testing
