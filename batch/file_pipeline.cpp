#include "batch/file_pipeline.h"

#include <cstdint>

#include "batch/row_around_filter.h"
#include "batch/streamed_file.h"
#include "batch/text_store.h"
#include "engine/filter_markup.h"
#include "engine/size_count.h"
#include "files/text_file.h"
#include "system/exceptions.h"

namespace tersanova::batch {
namespace {

void LoadText(const FileJob& job, TextHolder& holder, const Charset& charset) {
    if (job.input_fd >= 0) {
        LoadTextFromDescriptor(job.input_fd, job.path, holder, charset);
    } else {
        LoadTextFile(job.path, holder, charset);
    }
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

FileRow RunFile(const FileJob& job, TextHolder& holder, const FileSettings& settings,
                RowObserver& observer) {
    if (!job.refusal.empty()) {
        throw Exception(job.refusal);
    }
    if (job.input_fd < 0 && job.output == FileJob::Output::Descriptor) {
        return StreamFile(job.path, job.output_fd, settings, observer);
    }
    holder.Clear();
    LoadText(job, holder, settings.charset);
    Text text = holder.Take();
    FileRow row;
    try {
        row = CompressText(text, job.path, settings, observer);
    } catch (...) {
        holder.Put(std::move(text));
        throw;
    }
    holder.Put(std::move(text));
    StoreText(job, holder);
    return row;
}

}  // namespace tersanova::batch
