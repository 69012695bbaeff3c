// Finding the files a batch works on: the operands as given, and with --recursive the files of
// the chosen types below the folders among them.
#pragma once

#include <string>
#include <vector>

#include "batch/file_job.h"
#include "cli/known_types.h"
#include "cli/options.h"

namespace tersanova::cli {

// How folders are walked.
struct WalkRules {
    bool follow_links = false;          // follow symbolic links found inside the trees
    bool all = false;                   // take hidden files and folders too
    std::vector<std::string> excludes;  // fnmatch patterns of names and relative paths
    TypeFilter types;
    bool every_file = false;  // take the other regular files too, to copy as they are
};

WalkRules WalkRulesOf(const Options& options);

// Everything the batch works on, in batch order, one job a file: the operands as given ("-" is
// standard input, read from input_fd, and no operand at all means standard input), folders
// replaced by their walk when the options ask for it. A file is there once however often it is
// reached (the same device and inode: a repeated operand, a hard link, a link and its target):
// later sightings are dropped.
//
// A walk takes the regular files of the folder's tree that the rules take, at any depth (deeper
// than PATH_MAX too), sorted byte by byte by path so the order is the same on every run. Each path
// is the folder as given joined to the names below it by "/". The folder itself is followed when
// it is a symbolic link; links found below it are left out unless the rules follow them, and a
// link to a folder that contains it is never walked again. Hidden names (starting with ".") are
// left out unless the rules take all, and so are excluded names and paths; a folder left out is
// not walked. Dangling links, sockets, pipes and devices are left out. A folder that cannot be
// listed (a job refused with the reason), and an entry that cannot be looked at (a job whose
// error says why), stand in the result in their place.
//
// Each file's job carries what was found of it: its path below the walked folder (a file
// operand's own name) as mirror.relative, and its mode and times. With an output folder (and not
// --dry-run) the walk takes every regular file, the ones of no chosen type marked
// Treatment::CopiedOnly, and a file is dropped when another one already goes to the same relative
// path (instead of when it was reached before). What the jobs do with the text is left to the
// caller.
std::vector<batch::FileJob> FindFiles(const Options& options, int input_fd);

// The last name of a path ("a/b.html" gives "b.html").
std::string LastName(const std::string& path);

// True when a walk by these rules leaves out the file or folder of that name, at that path
// relative to the walked folder: a hidden name unless the rules take all, or an excluded one.
bool WalkLeavesOut(const WalkRules& rules, const std::string& name,
                   const std::string& relative_path);

// True when the pattern matches the name or the path relative to the walked folder: "*" and "?"
// match within one name of the path, as in the shell.
bool IsExcluded(const std::vector<std::string>& patterns, const std::string& name,
                const std::string& relative_path);

}  // namespace tersanova::cli
