#include "cli/folder_walk.h"

#include <fnmatch.h>
#include <fts.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <utility>

#include "files/interrupted_save.h"
#include "files/new_file.h"

namespace tersanova::cli {
namespace {

using FileId = std::pair<dev_t, ino_t>;

struct Walked {
    batch::FileJob job;
    FileId id{};
};

batch::FileJob Refused(const std::string& folder, int error) {
    batch::FileJob job(folder);
    job.error = batch::JobError{"Cannot read folder " + folder, error};
    return job;
}

batch::FileJob Unseen(const std::string& path, int error) {
    batch::FileJob job(path);
    job.error = batch::JobError{{}, error};
    return job;
}

batch::FileJob Found(const std::string& path, std::string relative, const struct stat& info) {
    batch::FileJob job(path);
    job.mirror.relative = std::move(relative);
    job.mirror.mode = info.st_mode;
    job.mirror.atime = info.st_atim;
    job.mirror.mtime = info.st_mtim;
    return job;
}

batch::FileJob StandardInput(int input_fd) {
    batch::FileJob job("-");  // the name messages give it
    job.input_fd = input_fd;
    return job;
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The path below the walked folder: what follows the folder's own path and its slashes.
std::string RelativePath(const FTSENT& entry, std::size_t root_length) {
    std::string_view path(entry.fts_path, entry.fts_pathlen);
    path.remove_prefix(std::min(root_length, path.size()));
    while (path.starts_with('/')) {
        path.remove_prefix(1);
    }
    return std::string(path);
}

bool LeftOut(const FTSENT& entry, std::size_t root_length, const WalkRules& rules) {
    const std::string name(entry.fts_name, entry.fts_namelen);
    // What the program itself leaves beside a file while storing it is never a file to work on.
    if (entry.fts_info != FTS_D && (IsTemporaryName(name) || IsBackupName(name))) {
        return true;
    }
    return WalkLeavesOut(rules, name, RelativePath(entry, root_length));
}

// The walk of one folder, sorted by path. fts changes into each folder as
// it goes, so no path it opens is longer than a name, and it comes back to the working folder
// when closed. Nothing else may run meanwhile that depends on the working folder.
std::vector<Walked> Walk(const std::string& folder, const WalkRules& rules) {
    std::vector<Walked> walked;
    std::string root = folder;
    char* roots[] = {root.data(), nullptr};
    FTS* const fts = fts_open(roots, FTS_PHYSICAL | FTS_COMFOLLOW, nullptr);
    if (fts == nullptr) {
        walked.push_back({Refused(folder, errno), {}});
        return walked;
    }
    std::size_t root_length = 0;
    errno = 0;
    while (FTSENT* const entry = fts_read(fts)) {
        const std::string path(entry->fts_path, entry->fts_pathlen);
        if (entry->fts_level == FTS_ROOTLEVEL) {
            root_length = entry->fts_pathlen;
        } else if (entry->fts_info != FTS_DP && LeftOut(*entry, root_length, rules)) {
            if (entry->fts_info == FTS_D) {
                fts_set(fts, entry, FTS_SKIP);
            }
            continue;
        }
        switch (entry->fts_info) {
            case FTS_DNR:
            case FTS_ERR:
                walked.push_back({Refused(path, entry->fts_errno), {}});
                break;
            case FTS_NS:
                // Gone since the listing: nothing to report. Anything else is told.
                if (entry->fts_errno != ENOENT) {
                    walked.push_back({Unseen(path, entry->fts_errno), {}});
                }
                break;
            case FTS_SL:
                if (rules.follow_links) {
                    fts_set(fts, entry, FTS_FOLLOW);  // read again as what it points to
                }
                break;
            case FTS_F: {
                const bool chosen =
                    rules.types.Takes(std::string_view(entry->fts_name, entry->fts_namelen));
                if (chosen || rules.every_file) {
                    batch::FileJob job =
                        Found(path, RelativePath(*entry, root_length), *entry->fts_statp);
                    if (!chosen) {
                        job.treatment = batch::Treatment::CopiedOnly;
                    }
                    walked.push_back(
                        {std::move(job), {entry->fts_statp->st_dev, entry->fts_statp->st_ino}});
                }
                break;
            }
            default:
                // Folders (walked on), a folder again after its contents, a link to a folder
                // that contains it, a dangling link, and whatever is no regular file.
                break;
        }
        errno = 0;
    }
    if (errno != 0) {
        walked.push_back({Refused(folder, errno), {}});
    }
    fts_close(fts);
    std::stable_sort(walked.begin(), walked.end(),
                     [](const Walked& a, const Walked& b) { return a.job.path < b.job.path; });
    return walked;
}

// Keeps the first sighting of each file, or with an output folder of each place in it.
class SeenFiles {
  public:
    explicit SeenFiles(bool by_place) : by_place_(by_place) {}

    bool FirstSighting(const FileId& id, const std::string& relative) {
        return by_place_ ? places_.insert(relative).second : seen_.insert(id).second;
    }

  private:
    bool by_place_;
    std::set<FileId> seen_;
    std::set<std::string> places_;
};

}  // namespace

std::string LastName(const std::string& path) {
    std::string_view name = path;
    while (name.size() > 1 && name.ends_with('/')) {
        name.remove_suffix(1);
    }
    const std::size_t slash = name.rfind('/');
    return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

WalkRules WalkRulesOf(const Options& options) {
    return {options.dereference, options.all, options.excludes,
            TypeFilter(options.types, options.profile),
            !options.output_dir.empty() && !options.dry_run};
}

bool WalkLeavesOut(const WalkRules& rules, const std::string& name,
                   const std::string& relative_path) {
    if (!rules.all && name.starts_with('.')) {
        return true;
    }
    return IsExcluded(rules.excludes, name, relative_path);
}

bool IsExcluded(const std::vector<std::string>& patterns, const std::string& name,
                const std::string& relative_path) {
    return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& pattern) {
        return fnmatch(pattern.c_str(), name.c_str(), 0) == 0 ||
               fnmatch(pattern.c_str(), relative_path.c_str(), FNM_PATHNAME) == 0;
    });
}

std::vector<batch::FileJob> FindFiles(const Options& options, int input_fd) {
    std::vector<batch::FileJob> found;
    if (options.operands.empty()) {
        found.push_back(StandardInput(input_fd));
        return found;
    }
    const WalkRules rules = WalkRulesOf(options);
    SeenFiles seen(rules.every_file);
    for (const std::string& operand : options.operands) {
        if (operand == "-") {
            found.push_back(StandardInput(input_fd));
            continue;
        }
        if (!options.recursive || !IsFolder(operand)) {
            // A file that cannot be looked at is kept: its load says why.
            struct stat info {};
            const bool seen_before =
                ::stat(operand.c_str(), &info) == 0 &&
                !seen.FirstSighting({info.st_dev, info.st_ino}, LastName(operand));
            if (!seen_before) {
                found.push_back(Found(operand, LastName(operand), info));
            }
            continue;
        }
        for (Walked& w : Walk(operand, rules)) {
            const bool file = !w.job.error;
            if (!file || seen.FirstSighting(w.id, w.job.mirror.relative)) {
                found.push_back(std::move(w.job));
            }
        }
    }
    return found;
}

}  // namespace tersanova::cli
