#include "batch/streamed_file.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "batch/row_around_filter.h"
#include "engine/filter_choice.h"
#include "engine/filter_stream.h"
#include "engine/site_style.h"
#include "engine/size_count.h"
#include "engine/size_counter.h"
#include "files/text_file_reader.h"
#include "files/text_holder.h"
#include "system/exceptions.h"
#include "system/write_all.h"

namespace tersanova::batch {

FileRow StreamFile(const std::string& path, int out_fd, FilterKind kind,
                   const FileSettings& settings, RowObserver& observer,
                   const StyleOfLinks& style_of) {
    constexpr std::size_t kPieceBytes = std::size_t{256} << 10;
    const TextFileReader file(path);
    const Charset& charset = settings.charset;
    const auto buffer = std::make_unique_for_overwrite<char[]>(kPieceBytes);
    // A filter that reads the text whole is given it on the first reading, not read again.
    const bool whole = ReadsWholeText(kind);
    std::optional<FilterStream> stream;
    if (whole) {
        stream.emplace(kind, kPieceBytes);
        stream->Expect(file.OpenedSize());
    }
    const auto emit_nothing = [](std::string_view) {};
    LinkedSheetsFinder links;  // the page's style sheets, found on the same reading
    SizeCounter units(charset);
    LineBreakGrowth growth(charset);
    std::uint64_t length = 0;
    for (;;) {
        const std::span<char> room =
            whole ? stream->Room() : std::span<char>(buffer.get(), kPieceBytes);
        const std::size_t got = file.Read(room.data(), room.size(), length);
        if (got == 0) {
            break;
        }
        if (whole) stream->Put(got, emit_nothing);  // held until the text ends
        // The counter's look for the NUL that ends its count is the check: one scan, not two.
        const std::string_view piece(room.data(), got);
        units.Add(piece);
        if (units.EndedAtNul()) {
            throw EInvalidOperation::NulBytes(path);
        }
        growth.Add(piece);
        if (style_of) links.Add(piece);
        length += got;
        if (!TextHolder::Fits(length)) {
            throw ETextTooLarge();
        }
    }
    if (!TextHolder::Fits(length + growth.Added())) {
        throw ETextTooLarge();
    }
    const std::int32_t in_count =
        SizeCountOfUnits(units.Units() + static_cast<std::int64_t>(growth.Added()));
    if (!stream) {
        stream.emplace(kind, kPieceBytes, style_of ? style_of(links.Finish()) : PageStyle{});
    }

    std::uint64_t written = 0;
    std::string unreadable;
    FileRow row = RowAroundFilter(path, in_count, length + growth.Added(), settings, observer, [&] {
        SizeCounter out_units(charset);
        const auto emit = [&](std::string_view piece) {
            out_units.AddWithoutNul(piece);  // bytes of a text checked for NUL above
            WriteAll(out_fd, piece);
            written += piece.size();
        };
        std::uint64_t offset = whole ? length : 0;
        while (offset < length) {
            const std::span<char> room = stream->Room();
            const std::size_t got = file.Read(
                room.data(),
                static_cast<std::size_t>(std::min<std::uint64_t>(room.size(), length - offset)),
                offset);
            if (got == 0) {
                break;
            }
            offset += got;
            stream->Put(got, emit);
        }
        stream->Finish(emit);
        unreadable = stream->Unreadable();
        return out_units.Count();
    });
    row.bytes_in = length;
    row.bytes_out = written;
    // A text its filter could not read went out as it was: the row says why.
    row.left_alone = !unreadable.empty();
    row.why_left_alone = std::move(unreadable);
    return row;
}

}  // namespace tersanova::batch
