#include "batch/file_pipeline.h"

#include <cstdint>

#include "batch/page_style.h"
#include "batch/row_around_filter.h"
#include "batch/streamed_file.h"
#include "engine/filter_choice.h"
#include "engine/filter_markup.h"
#include "engine/filter_text.h"
#include "engine/size_count.h"
#include "files/text_file.h"
#include "system/exceptions.h"

namespace tersanova::batch {
namespace {

// A job refused before anything is read, with the system's reason when there is one.
class ERefusedJob : public Exception {
  public:
    ERefusedJob(const std::string& message, int error_number)
        : Exception(message, SystemReason(error_number)) {}
};

// Loads the job's text into the holder; returns the bytes read.
std::size_t LoadText(const FileJob& job, TextHolder& holder, const Charset& charset) {
    if (job.input_fd >= 0) {
        return LoadTextFromDescriptor(job.input_fd, job.path, holder, charset);
    }
    return LoadTextFile(job.path, holder, charset);
}

// A file whose filter keeps line breaks where they are (the safe profile's): it works on the
// file's own bytes, so a pre block of a file with LF breaks stays as it is and the file never
// grows; Size in is still counted on the text as loaded, line breaks normalised, so the figures
// compare with the default profile's.
FileRow PrepareOwnBytes(const FileJob& job, FilterKind kind, TextHolder& holder,
                        const FileSettings& settings, RowObserver& observer) {
    TextBytes loaded = job.input_fd >= 0
                           ? LoadTextBytesFromDescriptor(job.input_fd, job.path, settings.charset)
                           : LoadTextBytes(job.path, settings.charset);
    FilteredText filtered;
    FileRow row = RowAroundFilter(
        job.path, loaded.normalised_count, loaded.bytes.size(), settings, observer, [&] {
            filtered =
                FilterWholeText(kind, loaded.bytes, PageStyleOf(job, kind, settings, loaded.bytes));
            return SizeCount(filtered.text, settings.charset);
        });
    row.bytes_in = loaded.bytes.size();
    row.bytes_out = filtered.text.size();
    // A text its filter could not read is left alone, and the row says why.
    row.left_alone = !filtered.unreadable.empty();
    row.why_left_alone = std::move(filtered.unreadable);
    holder.Put(std::move(filtered.text));
    holder.SetSource(loaded.source);
    return row;
}

}  // namespace

FileRow CompressText(Text& text, std::string_view path, const FileSettings& settings,
                     RowObserver& observer) {
    const std::int32_t in_count = SizeCount(text, settings.charset);
    return RowAroundFilter(path, in_count, text.size(), settings, observer, [&] {
        FilterMarkupInPlace(text);
        return SizeCount(text, settings.charset);
    });
}

FileRow PrepareFile(const FileJob& job, const Sink& sink, TextHolder& holder,
                    const FileSettings& settings, RowObserver& observer) {
    if (job.error) {
        if (job.error->message.empty()) {
            throw EFOpenError(job.path, job.error->error_number);
        }
        throw ERefusedJob(job.error->message, job.error->error_number);
    }
    if (StreamedWhole(job, sink)) {
        const FilterKind kind = FilterOf(job, settings);
        StyleOfLinks style_of;
        if (ReadsPageStyle(kind, settings)) {
            style_of = [&](const std::vector<std::string>& hrefs) {
                return PageStyleOfLinks(job, kind, settings, hrefs);
            };
        }
        return StreamFile(job.path, sink.fd, kind, settings, observer, style_of);
    }
    holder.Clear();
    const FilterKind kind = FilterOf(job, settings);
    if (kind != FilterKind::DefaultMarkup) {
        return PrepareOwnBytes(job, kind, holder, settings, observer);
    }
    const std::size_t bytes_in = LoadText(job, holder, settings.charset);
    Text text = holder.Take();
    FileRow row;
    try {
        row = CompressText(text, job.path, settings, observer);
    } catch (...) {
        holder.Put(std::move(text));
        throw;
    }
    row.bytes_in = bytes_in;
    row.bytes_out = text.size();
    holder.Put(std::move(text));
    return row;
}

}  // namespace tersanova::batch
