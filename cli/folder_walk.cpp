#include "cli/folder_walk.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "cli/known_types.h"

namespace tersanova::cli {
namespace {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

std::string Join(const std::string& folder, const char* name) {
    if (!folder.empty() && folder.back() == '/') {
        return folder + name;
    }
    return folder + "/" + name;
}

void Walk(const std::string& folder, std::vector<FoundFile>& found) {
    const std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
    if (!dir) {
        found.push_back({folder, true});
        return;
    }
    std::vector<std::string> subfolders;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        const std::string path = Join(folder, entry->d_name);
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0) {
            continue;  // gone since the listing
        }
        if (S_ISDIR(info.st_mode)) {
            subfolders.push_back(path);
            continue;
        }
        if (!IsKnownType(name)) {
            continue;
        }
        if (S_ISLNK(info.st_mode) && stat(path.c_str(), &info) != 0) {
            continue;  // dangling link
        }
        if (S_ISREG(info.st_mode)) {
            found.push_back({path, false});
        }
    }
    for (const std::string& subfolder : subfolders) {
        Walk(subfolder, found);
    }
}

}  // namespace

std::vector<FoundFile> FindKnownFiles(const std::string& folder) {
    std::vector<FoundFile> found;
    Walk(folder, found);
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace tersanova::cli
