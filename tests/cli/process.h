// Runs a program as a child process with the given standard input and environment additions,
// and collects its exit status, standard output and standard error.
#pragma once

#include <string>
#include <vector>

namespace tersanova::testing {

struct ProcessResult {
    int status = -1;  // exit status, or 128 + signal number
    std::string out;
    std::string err;
};

// environment: "NAME=value" entries that replace or extend the current environment. uid: when
// not negative, the child drops to this user and group (which needs root) before it starts.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input = {},
                         const std::vector<std::string>& environment = {},
                         const std::string& working_folder = {}, int uid = -1);

}  // namespace tersanova::testing
