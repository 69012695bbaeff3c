// One file of a batch, from the walk that finds it to its row in the report: where its text comes
// from, where the compressed text goes, and what the row is written with.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/filter_choice.h"
#include "files/mirror_store.h"
#include "system/charset.h"

namespace tersanova {
class SiteStyleSheets;
}

namespace tersanova::batch {

struct FileJob {
    enum class Output {
        InPlace,     // stored over the file it was loaded from
        Descriptor,  // written to output_fd; no file is changed
        Nowhere,     // only counted and reported
        Mirror,      // written as a new file of an output tree (mirror); the source is only read
    };

    FileJob() = default;
    // The file at path, stored over itself.
    explicit FileJob(std::string file_path) : path(std::move(file_path)) {}

    // The path the row shows; the file is loaded from it unless input_fd is set.
    std::string path;
    // Read to its end instead of a file (standard input); -1 for the file at path.
    int input_fd = -1;
    Output output = Output::InPlace;
    int output_fd = -1;  // for Output::Descriptor
    // For Output::Mirror. A walk fills in what it found of the file (its path below the walked
    // folder, its mode and times); the front end adds where the tree goes.
    MirrorTarget mirror;
    // A file of a mirrored tree of no chosen type: copied byte for byte, with no row.
    bool copy_only = false;
    // Set by a front end that knows what the text is (standard input of a given type, say);
    // unset, the filter follows the profile and the path (FilterFor).
    std::optional<FilterKind> filter;
    // No filter understands the file: it is read and counted but never changed. Its row shows
    // the same size in and out and is marked left alone; nothing is stored over it, an output
    // tree gets a copy, and a descriptor its bytes as they are.
    bool keep_as_is = false;
    // Not empty: the job fails with this message in its turn, before anything is read (a folder
    // that could not be listed); refusal_error is the errno that says why, or 0.
    std::string refusal;
    int refusal_error = 0;
    // Not 0: the file could not even be looked at when it was found (errno); the job fails as a
    // file that cannot be opened.
    int open_error = 0;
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
    if (job.keep_as_is) {
        return FilterKind::Unchanged;
    }
    return job.filter ? *job.filter : FilterFor(settings.profile, job.path);
}

}  // namespace tersanova::batch
