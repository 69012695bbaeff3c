#include "cli/batch.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <span>
#include <vector>

#include "cli/folder_walk.h"
#include "cli/held_signals.h"
#include "cli/progress.h"
#include "cli/report.h"
#include "engine/error_text.h"
#include "engine/filter_choice.h"
#include "engine/filter_markup.h"
#include "engine/filter_stream.h"
#include "engine/line_breaks.h"
#include "engine/safe_filter.h"
#include "engine/size_count.h"
#include "engine/size_counter.h"
#include "files/text_file.h"
#include "files/text_file_reader.h"
#include "system/exceptions.h"

namespace tersanova::cli {
namespace {

bool IsFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::vector<WorkItem> ExpandOperands(const Options& options) {
    std::vector<WorkItem> items;
    if (options.operands.empty()) {
        items.push_back({WorkItem::Kind::StandardInput, "-"});
    }
    for (const std::string& operand : options.operands) {
        if (operand == "-") {
            items.push_back({WorkItem::Kind::StandardInput, "-"});
        } else if (options.recursive && IsFolder(operand)) {
            for (FoundFile& found : FindKnownFiles(operand)) {
                items.push_back({found.unreadable_folder ? WorkItem::Kind::UnreadableFolder
                                                         : WorkItem::Kind::File,
                                 std::move(found.path)});
            }
        } else {
            items.push_back({WorkItem::Kind::File, operand});
        }
    }
    return items;
}

Batch::Batch(const Options& options, const Streams& streams, const Environment& environment)
    : options_(options),
      streams_(streams),
      environment_(environment),
      report_fd_(options.to_stdout ? streams.err : streams.out) {}

int Batch::Run(const std::vector<WorkItem>& items) {
    Progress progress(streams_.err, environment_.error_is_terminal && !options_.quiet);
    bool failed = false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        progress.Update(i, items.size());
        std::string message;
        try {
            const FileRow row = Compress(items[i]);
            rows_.push_back(row);
            if (options_.format == ReportFormat::Tsv) {
                progress.Erase();
                ReportRow(row);
            }
            continue;
        } catch (const Exception& error) {
            message = error.Message();
        } catch (const std::bad_alloc&) {
            message = EOutOfMemory().Message();
        }
        progress.Erase();
        ReportError(message);
        failed = true;
        if (!options_.keep_going) {
            break;
        }
    }
    progress.Erase();
    try {
        FinishReport();
    } catch (const Exception& error) {
        ReportError(error.Message());
        failed = true;
    }
    return failed ? kExitFileFailed : kExitDone;
}

void Batch::LoadStandardInput() {
    // The same checks and normalisation as a file's load, with "-" standing for the path.
    std::string bytes = ReadAll(streams_.in, TextHolder::kCapacity);
    if (bytes.find('\0') != std::string::npos) {
        throw EInvalidOperation::NulBytes("-");
    }
    const Charset& charset = environment_.charset;
    const std::size_t length = NormalisedLength(bytes.data(), bytes.size(), charset);
    if (!TextHolder::Fits(length)) {
        throw EInvalidOperation::MemoCapacity();
    }
    if (length == bytes.size()) {
        holder_.Put(std::move(bytes));
        return;
    }
    Text text(length, '\0');
    NormaliseLineBreaksInto(bytes.data(), bytes.size(), text.data(), charset);
    holder_.Put(std::move(text));
}

FileRow Batch::StreamToStandardOutput(const std::string& path) {
    // The file is read twice in pieces and never held whole. The first pass makes every check
    // that can refuse it, before anything is written, and counts the text as the load would
    // leave it; the second filters its bytes as they stand (normalising line breaks only adds CR
    // and LF bytes beside others, which the filter drops) to standard output.
    constexpr std::size_t kPieceBytes = std::size_t{256} << 10;
    const TextFileReader file(path);
    const Charset& charset = environment_.charset;
    std::vector<char> buffer(kPieceBytes);
    SizeCounter units(charset);
    LineBreakGrowth growth(charset);
    std::uint64_t length = 0;
    for (;;) {
        const std::size_t got = file.Read(buffer.data(), buffer.size(), length);
        if (got == 0) {
            break;
        }
        const std::string_view piece(buffer.data(), got);
        if (std::memchr(piece.data(), '\0', piece.size()) != nullptr) {
            throw EInvalidOperation::NulBytes(path);
        }
        units.Add(piece);
        growth.Add(piece);
        length += got;
        if (!TextHolder::Fits(length)) {
            throw EInvalidOperation::MemoCapacity();
        }
    }
    if (!TextHolder::Fits(length + growth.Added())) {
        throw EInvalidOperation::MemoCapacity();
    }
    const std::int32_t in_count =
        SizeCountOfUnits(units.Units() + static_cast<std::int64_t>(growth.Added()));

    SizeCounter out_units(charset);
    const auto emit = [&](std::string_view piece) {
        out_units.Add(piece);
        WriteAll(streams_.out, piece);
    };
    const auto filter = [&](auto& stream) {
        std::uint64_t offset = 0;
        while (offset < length) {
            const std::span<char> room = stream.Room();
            const std::size_t got = file.Read(
                room.data(),
                static_cast<std::size_t>(std::min<std::uint64_t>(room.size(), length - offset)),
                offset);
            if (got == 0) {
                break;
            }
            offset += got;
            stream.Put(got, emit);
        }
        stream.Finish(emit);
    };
    const FilterKind kind = FilterFor(options_.profile, path);
    if (kind == FilterKind::DefaultMarkup) {
        MarkupFilterStream stream(kPieceBytes);
        filter(stream);
    } else {
        SafeFilterStream stream(kind, kPieceBytes);  // the file's bytes as they stand
        filter(stream);
    }
    return MakeFileRow(path, in_count, out_units.Count(), environment_.decimal_separator,
                       PathRule::Posix, charset);
}

FileRow Batch::Compress(const WorkItem& item) {
    if (item.kind == WorkItem::Kind::UnreadableFolder) {
        throw Exception("Cannot read folder " + item.path);
    }
    if (options_.to_stdout && item.kind == WorkItem::Kind::File) {
        return StreamToStandardOutput(item.path);
    }
    holder_.Clear();
    const FilterKind kind = FilterFor(options_.profile, item.path);
    Text text;
    std::int32_t in_count = 0;
    if (kind == FilterKind::DefaultMarkup) {
        if (item.kind == WorkItem::Kind::StandardInput) {
            LoadStandardInput();
        } else {
            LoadTextFile(item.path, holder_, environment_.charset);
        }
        // Counted, filtered and rowed as the window program's CompressHtml does it. The filter
        // works in the text's own memory: its result is never longer.
        text = holder_.Take();
        in_count = SizeCount(text, environment_.charset);
        FilterMarkupInPlace(text);
    } else {
        // The safe filters keep line breaks inside pre, script and the like as the file has
        // them, so they work on the file's own bytes; Size in is still counted on the text as
        // loaded, line breaks normalised, so the figures compare with the default profile's.
        TextBytes loaded = item.kind == WorkItem::Kind::StandardInput
                               ? CheckTextBytes(ReadAll(streams_.in, TextHolder::kCapacity), "-",
                                                environment_.charset)
                               : LoadTextBytes(item.path, environment_.charset);
        in_count = loaded.normalised_count;
        text = FilterText(kind, loaded.bytes);
    }
    const std::int32_t out_count = SizeCount(text, environment_.charset);
    FileRow row = MakeFileRow(item.path, in_count, out_count, environment_.decimal_separator,
                              PathRule::Posix, environment_.charset);
    holder_.Put(std::move(text));
    if (options_.to_stdout) {
        WriteAll(streams_.out, holder_.Read());
    } else if (!options_.dry_run) {
        const HeldSignals held;
        SaveTextFile(item.path, holder_);
    }
    return row;
}

void Batch::ReportError(const std::string& message) {
    try {
        WriteAll(streams_.err, std::string(kProgramName) + ": " + WithFinalStop(message) + "\n");
    } catch (const Exception&) {
        // Nowhere left to tell; the exit status still says it.
    }
}

void Batch::ReportRow(const FileRow& row) {
    if (!options_.quiet) {
        WriteAll(report_fd_, TsvLine(row));
    }
}

void Batch::FinishReport() {
    if (options_.quiet) {
        return;
    }
    switch (options_.format) {
        case ReportFormat::Table:
            WriteAll(report_fd_, TableReport(rows_, environment_.decimal_separator));
            break;
        case ReportFormat::Json:
            WriteAll(report_fd_, JsonReport(rows_, environment_.decimal_separator));
            break;
        case ReportFormat::Tsv:
            break;  // written row by row
    }
}

}  // namespace tersanova::cli
