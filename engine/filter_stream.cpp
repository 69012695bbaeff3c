#include "engine/filter_stream.h"

#include <algorithm>
#include <cstring>

#include "engine/filter_markup.h"

namespace tersanova {

namespace {

bool MayEndBefore(char c) { return c != '<' && c != '-' && c != ' '; }

// The position after the first closer of the stretch, or npos when none matches in it.
std::size_t AfterFirstCloser(std::string_view stretch) {
    const std::size_t at = stretch.find("-->");
    return at == std::string_view::npos ? at : at + 3;
}

}  // namespace

std::size_t NextFilterCut(std::string_view text, std::size_t from, std::size_t at_least) {
    const std::size_t n = text.size();
    std::size_t b = std::max<std::size_t>(from + std::max<std::size_t>(at_least, 1), 3);
    // Each step moves the cut three bytes past the latest byte that forbids it.
    while (b < n) {
        if (!MayEndBefore(text[b - 1])) {
            b += 3;
        } else if (!MayEndBefore(text[b - 2])) {
            b += 2;
        } else if (!MayEndBefore(text[b - 3])) {
            b += 1;
        } else {
            return b;
        }
    }
    return n;
}

bool CommentStateAfter(std::string_view stretch, bool in_comment) {
    // Every match holds "--": the last dash of a closer is followed by '>', an opener's is
    // preceded by "<!-". Walking the dashes backwards, the first match found is the last one.
    const char* const data = stretch.data();
    std::size_t end = stretch.size();
    while (end > 0) {
        const void* found = ::memrchr(data, '-', end);
        if (found == nullptr) break;
        const auto k = static_cast<std::size_t>(static_cast<const char*>(found) - data);
        const bool closer =
            k >= 1 && k + 1 < stretch.size() && data[k - 1] == '-' && data[k + 1] == '>';
        if (closer) return false;
        const bool opener = k >= 3 && data[k - 1] == '-' && data[k - 2] == '!' && data[k - 3] == '<';
        if (opener) return true;
        end = k;
    }
    return in_comment;
}

MarkupFilterStream::MarkupFilterStream(std::size_t chunk_bytes)
    : chunk_bytes_(std::max<std::size_t>(chunk_bytes, 1)) {}

void MarkupFilterStream::Run(std::string_view text,
                             const std::function<void(std::string_view)>& emit) {
    bool in_comment = false;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t to = NextFilterCut(text, from, chunk_bytes_);
        std::string_view chunk = text.substr(from, to - from);
        from = to;
        const bool state_after = CommentStateAfter(chunk, in_comment);
        if (in_comment) {
            // The comment goes on up to and with the first closer.
            const std::size_t after = AfterFirstCloser(chunk);
            if (after == std::string_view::npos) continue;
            chunk.remove_prefix(after);
        }
        in_comment = state_after;
        if (buffer_.size() < chunk.size()) buffer_.resize(chunk.size());
        const std::size_t length = FilterMarkupInto(chunk.data(), chunk.size(), buffer_.data());
        if (length > 0) emit(std::string_view(buffer_.data(), length));
    }
}

}  // namespace tersanova
