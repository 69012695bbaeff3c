#include "batch/wire_siblings.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "files/program_marks.h"
#include "files/text_file.h"
#include "system/exceptions.h"
#include "system/file_descriptor.h"
#include "wire/sibling_mark.h"

namespace tersanova::batch {
namespace {

// The size of the sibling of the program's standing at path with this mark; -1 if there is none.
std::int64_t StandingSize(const std::string& path, const std::string& mark) {
    const FileDescriptor file =
        OpenFile(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    struct stat info {};
    if (!file.IsOpen() || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        MarkOf(file.Get(), Mark::Sibling) != mark) {
        return -1;
    }
    return info.st_size;
}

// True when a sibling of size bytes saves at least min_saving per cent of the text's.
bool SavesEnough(std::uint64_t size, std::uint64_t text, int min_saving) {
    return text > 0 && size < text &&
           (text - size) * 100 >= static_cast<std::uint64_t>(min_saving) * text;
}

// Where the job's file stands once done, which its siblings stand beside.
std::string StandsAt(const FileJob& job, const Sink& sink) {
    if (sink.kind == Sink::Kind::Tree) {
        MirrorTarget target = job.mirror;
        target.root = sink.root;
        return target.Path();
    }
    return job.path;
}

bool Gets(const FileJob& job, const Sink& sink, const Precompress& options) {
    return options.Wanted() && job.treatment == Treatment::Compressed &&
           sink.kind != Sink::Kind::Descriptor && job.input_fd < 0;
}

}  // namespace

std::vector<WireSibling> SiblingsOf(const FileJob& job, std::string_view text, const Sink& sink,
                                    const Precompress& options) {
    if (!Gets(job, sink, options)) {
        return {};
    }
    return MakeWireSiblings(text, StandsAt(job, sink), options);
}

std::vector<WireSibling> SiblingsAsItStands(const FileJob& job, const Sink& sink,
                                            const FileSettings& settings,
                                            const std::optional<FileIdentity>& source,
                                            const Precompress& options) {
    if (!Gets(job, sink, options)) {
        return {};
    }
    const TextBytes stands = LoadTextBytes(job.path, settings.charset);
    if (!source || stands.source != source) {
        throw EFOpenError(job.path, "the file changed since it was read");
    }
    return MakeWireSiblings(stands.bytes, StandsAt(job, sink), options);
}

std::vector<WireSibling> MakeWireSiblings(std::string_view text, const std::string& path,
                                          const Precompress& options) {
    std::vector<WireSibling> siblings;
    const wire::TextDigest digest = wire::DigestOf(text);
    for (const wire::Encoding& encoding : options.encodings) {
        WireSibling sibling;
        sibling.encoding = encoding;
        sibling.mark = wire::SiblingMarkFor(encoding, digest);
        const std::string name = path + "." + std::string(wire::NameOf(encoding.codec));
        if (const std::int64_t standing = StandingSize(name, sibling.mark); standing >= 0) {
            sibling.want = Sibling::Want::UpToDate;
            sibling.size = static_cast<std::uint64_t>(standing);
        } else {
            sibling.bytes = wire::Compress(encoding, text);
            sibling.size = sibling.bytes.size();
        }
        if (!SavesEnough(sibling.size, text.size(), options.min_saving)) {
            sibling.want = Sibling::Want::Remove;
            sibling.bytes.clear();
        }
        siblings.push_back(std::move(sibling));
    }
    return siblings;
}

void AddSiblings(StoreGroup& group, const std::vector<WireSibling>& siblings,
                 const Precompress& options) {
    for (const WireSibling& sibling : siblings) {
        group.AddSibling({sibling.want, std::string(wire::NameOf(sibling.encoding.codec)),
                          sibling.bytes, sibling.mark, options.replace_others});
    }
}

std::vector<WireForm> WireFormsOf(const std::vector<WireSibling>& siblings) {
    std::vector<WireForm> forms;
    for (const WireSibling& sibling : siblings) {
        WireForm form;
        form.encoding = std::string(wire::NameOf(sibling.encoding.codec));
        form.bytes = sibling.size;
        form.state = sibling.want == Sibling::Want::Remove ? WireForm::State::TooLittle
                                                           : WireForm::State::Stands;
        forms.push_back(std::move(form));
    }
    return forms;
}

void SetWireOutcome(WireForm& form, SaveResult result) {
    switch (result) {
        case SaveResult::Kept:
            form.state = WireForm::State::Others;
            break;
        case SaveResult::Failed:
        case SaveResult::NotStored:
            form.state = WireForm::State::NotWritten;
            break;
        case SaveResult::Stored:
        case SaveResult::Unchanged:
        case SaveResult::Removed:
            break;  // as planned
    }
}

}  // namespace tersanova::batch
