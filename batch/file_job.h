// One file of a batch, from the walk that finds it to its row in the report: where its text comes
// from and how it is treated; where every file's compressed text goes (the sink); and what the
// rows are written with.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/filter_choice.h"
#include "files/store_group.h"
#include "system/charset.h"

namespace tersanova {
class SiteStyleSheets;
}

namespace tersanova::batch {

// Where the compressed text of every file of a batch goes: chosen once, from the options.
struct Sink {
    enum class Kind {
        InPlace,     // stored over the file it was loaded from
        Tree,        // written as a new file of an output tree; the source is only read
        Descriptor,  // written to fd; no file is changed
        Nowhere,     // only counted and reported
    };
    Kind kind = Kind::InPlace;
    std::string root;         // Tree: the output folder as given
    bool keep_times = false;  // Tree: the files get their sources' access and modification times
    int fd = -1;              // Descriptor

    static Sink InPlace() { return {}; }
    static Sink Tree(std::string root, bool keep_times) {
        return {Kind::Tree, std::move(root), keep_times, -1};
    }
    static Sink Descriptor(int fd) { return {Kind::Descriptor, {}, false, fd}; }
    static Sink Nowhere() { return {Kind::Nowhere, {}, false, -1}; }
};

// How a job's text is treated.
enum class Treatment {
    Compressed,  // through its filter
    // No filter understands the file: it is read and counted but never changed. Its row shows the
    // same size in and out and is marked left alone; nothing is stored over it, an output tree
    // gets a copy, and a descriptor its bytes as they are.
    Unchanged,
    CopiedOnly,  // a file of an output tree of no chosen type: copied byte for byte, with no row
};

// Why a job fails in its turn, before anything is read.
struct JobError {
    // The message (a folder that could not be listed); empty: the file could not even be looked
    // at when it was found, and the job fails as a file that cannot be opened.
    std::string message;
    int error_number = 0;  // the errno that says why, or 0
};

struct FileJob {
    FileJob() = default;
    explicit FileJob(std::string file_path) : path(std::move(file_path)) {}

    // The path the row shows; the file is loaded from it unless input_fd is set.
    std::string path;
    // Read to its end instead of a file (standard input); -1 for the file at path.
    int input_fd = -1;
    // Where the file goes in an output tree. A walk fills in what it found of the file (its path
    // below the walked folder, its mode and times); the sink adds where the tree is.
    MirrorTarget mirror;
    Treatment treatment = Treatment::Compressed;
    // Set by a front end that knows what the text is (standard input of a given type, say);
    // unset, the filter follows the profile and the path (FilterFor).
    std::optional<FilterKind> filter;
    std::optional<JobError> error;
};

// What every file of a batch is counted and written with. The referenced values outlive the run.
struct FileSettings {
    const Charset& charset;
    std::string_view decimal_separator;
    // Which filters the files get: the window program's, or the safe profile's by file type.
    Profile profile = Profile::Default;
    // The site style sheets the safe profile reads for pages; none: pages are read alone.
    SiteStyleSheets* site_style = nullptr;
};

// The filter the job's text goes through.
inline FilterKind FilterOf(const FileJob& job, const FileSettings& settings) {
    if (job.treatment != Treatment::Compressed) {
        return FilterKind::Unchanged;
    }
    return job.filter ? *job.filter : FilterFor(settings.profile, job.path);
}

}  // namespace tersanova::batch
