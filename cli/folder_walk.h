// Finding the web source files under a folder.
#pragma once

#include <string>
#include <vector>

namespace tersanova::cli {

struct FoundFile {
    std::string path;
    bool unreadable_folder = false;  // a folder that could not be listed, not a file

    friend bool operator<(const FoundFile& a, const FoundFile& b) { return a.path < b.path; }
};

// The regular files of known type under the folder, at any depth, sorted byte by byte by path so
// the order is the same on every run. Each path is the folder as given joined to the names below it
// by "/". Symbolic links to folders are not followed; a symbolic link to a regular file is taken
// like the file; dangling links, sockets, pipes and devices are left out. A folder that cannot be
// listed stands in the result, in its place, marked unreadable.
std::vector<FoundFile> FindKnownFiles(const std::string& folder);

}  // namespace tersanova::cli
