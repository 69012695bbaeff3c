// The compressed forms of a batch's files, kept beside each file for web servers that send them
// to clients accepting the encoding ("page.html.br", "page.html.gz"): made where the file is
// prepared (by a worker, side by side with the others), stored with the file by its store group.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/file_job.h"
#include "engine/file_row.h"
#include "files/store_group.h"
#include "wire/codecs.h"

namespace tersanova::batch {

struct Precompress {
    std::vector<wire::Encoding> encodings;  // none: no siblings are made
    // A sibling stands only where it saves at least this many per cent of its file's bytes;
    // elsewhere the server sends the file itself, and a stale sibling of the program's goes.
    int min_saving = 10;
    // A file of a sibling's name that the program did not write is replaced instead of kept.
    bool replace_others = false;
    // False: the siblings are only made and measured, for the report; nothing is written.
    bool write = true;

    bool Wanted() const { return !encodings.empty(); }
};

// One compressed form of a file, as it is to stand beside it.
struct WireSibling {
    wire::Encoding encoding;
    Sibling::Want want = Sibling::Want::Write;
    std::string bytes;       // Write: the compressed text
    std::string mark;        // what it holds
    std::uint64_t size = 0;  // its size, written or already standing
};

// The siblings of a file that is to hold text, beside path (the name the file stands under). A
// sibling of the program's that already holds this text in that encoding stays as it is, and the
// text is not compressed again for it. Throws what the codec throws.
std::vector<WireSibling> MakeWireSiblings(std::string_view text, const std::string& path,
                                          const Precompress& options);

// The siblings a prepared job gets, of the text it is to hold: none for a file of no chosen type
// or written to a descriptor, or where precompress asks for none.
std::vector<WireSibling> SiblingsOf(const FileJob& job, std::string_view text, const Sink& sink,
                                    const Precompress& options);

// The same for a file that stays as it stands, read again (its text may have been compressed
// already). The file must still be the one loaded (source); throws otherwise.
std::vector<WireSibling> SiblingsAsItStands(const FileJob& job, const Sink& sink,
                                            const FileSettings& settings,
                                            const std::optional<FileIdentity>& source,
                                            const Precompress& options);

// The store group entries for the siblings, added after their file's.
void AddSiblings(StoreGroup& group, const std::vector<WireSibling>& siblings,
                 const Precompress& options);

// The row's cells for the siblings (what each would be, with nothing written).
std::vector<WireForm> WireFormsOf(const std::vector<WireSibling>& siblings);

// The cells once stored: what became of each sibling (its outcome in the same order).
void SetWireOutcome(WireForm& form, SaveResult result);

}  // namespace tersanova::batch
