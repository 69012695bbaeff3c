#include "cli/output_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/folder_walk.h"
#include "system/exceptions.h"
#include "system/file_descriptor.h"
#include "system/make_folders.h"

namespace tersanova::cli {
namespace {

using FolderId = std::pair<dev_t, ino_t>;

std::string ParentOf(const std::string& path) {
    std::string parent = path;
    while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
    const std::size_t slash = parent.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : parent.substr(0, slash);
}

// The folder and every folder above it, up to the root.
std::vector<FolderId> FoldersUp(const std::string& folder) {
    std::vector<FolderId> chain;
    FileDescriptor at = OpenFile(folder.c_str(), O_PATH | O_DIRECTORY);
    while (at.IsOpen()) {
        struct stat info {};
        if (::fstat(at.Get(), &info) != 0) break;
        const FolderId id{info.st_dev, info.st_ino};
        if (!chain.empty() && chain.back() == id) break;  // the root is its own parent
        chain.push_back(id);
        at = FileDescriptor(::openat(at.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    return chain;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The names from the folder down to the output folder, whose nearest existing folder is existing
// and the rest of it the names missing; none when either real path cannot be had.
std::optional<std::vector<std::string>> NamesBelow(const std::string& folder,
                                                   const std::string& existing,
                                                   const std::vector<std::string>& missing) {
    char* const top = ::realpath(folder.c_str(), nullptr);
    char* const bottom = ::realpath(existing.c_str(), nullptr);
    std::optional<std::vector<std::string>> names;
    if (top != nullptr && bottom != nullptr) {
        const std::string_view above(top);
        std::string_view below(bottom);
        if (below.starts_with(above) &&
            (below.size() == above.size() || above.ends_with('/') || below[above.size()] == '/')) {
            below.remove_prefix(above.size());
            names.emplace();
            while (!below.empty()) {
                below.remove_prefix(below.find_first_not_of('/') == std::string_view::npos
                                        ? below.size()
                                        : below.find_first_not_of('/'));
                const std::size_t slash = std::min(below.find('/'), below.size());
                if (slash > 0) {
                    names->emplace_back(below.substr(0, slash));
                }
                below.remove_prefix(slash);
            }
            names->insert(names->end(), missing.begin(), missing.end());
        }
    }
    std::free(top);
    std::free(bottom);
    return names;
}

// True when the walk of the folder never enters the output folder: a folder on the way down to
// it is hidden or excluded. With links followed the walk may come in by another way, so then it
// counts as entered.
bool WalkStaysOut(const Options& options, const std::string& folder, const std::string& existing,
                  const std::vector<std::string>& missing) {
    if (options.dereference) {
        return false;
    }
    const std::optional<std::vector<std::string>> names = NamesBelow(folder, existing, missing);
    if (!names) {
        return false;
    }
    const WalkRules rules = WalkRulesOf(options);
    std::string relative;
    for (const std::string& name : *names) {
        if (name == "." || name == "..") {
            return false;  // a spelling this check does not follow
        }
        relative += relative.empty() ? name : "/" + name;
        if (WalkLeavesOut(rules, name, relative)) {
            return true;
        }
    }
    return false;
}

class ECreateFolder : public Exception {
  public:
    ECreateFolder(const std::string& folder, int error_number)
        : Exception("Cannot create folder " + folder, SystemReason(error_number)) {}
};

}  // namespace

void CheckOutputFolder(const Options& options) {
    const std::string& output = options.output_dir;
    std::string existing = output;
    std::vector<std::string> missing;  // the names of the output folder below existing
    struct stat info {};
    while (::stat(existing.c_str(), &info) != 0) {
        if (errno != ENOENT || existing == ParentOf(existing)) {
            return;  // the store says why it cannot be written
        }
        missing.insert(missing.begin(), LastName(existing));
        existing = ParentOf(existing);
    }
    if (!S_ISDIR(info.st_mode)) {
        throw UsageError("output folder " + Quoted(output) + " is not a folder");
    }
    const std::vector<FolderId> chain = FoldersUp(existing);
    const bool exists = existing == output;
    for (const std::string& operand : options.operands) {
        struct stat source {};
        if (operand == "-" || ::stat(operand.c_str(), &source) != 0) {
            continue;
        }
        if (S_ISDIR(source.st_mode) && options.recursive) {
            for (const FolderId& id : chain) {
                if (id == FolderId{source.st_dev, source.st_ino} &&
                    !WalkStaysOut(options, operand, existing, missing)) {
                    throw UsageError("output folder " + Quoted(output) +
                                     " is inside the source folder " + Quoted(operand));
                }
            }
        } else if (exists && !chain.empty()) {
            struct stat folder {};
            if (::stat(ParentOf(operand).c_str(), &folder) == 0 &&
                FolderId{folder.st_dev, folder.st_ino} == chain.front()) {
                throw UsageError("output folder " + Quoted(output) + " holds the source file " +
                                 Quoted(operand));
            }
        }
    }
}

void MakeOutputFolder(const std::string& folder) {
    if (!MakeFolders(folder)) {
        throw ECreateFolder(folder, errno);
    }
}

}  // namespace tersanova::cli
