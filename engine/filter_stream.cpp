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

std::size_t LastFilterCut(std::string_view text) {
    std::size_t b = text.size();
    // A byte that forbids the cut at b forbids the three cuts after it: step before it.
    while (b >= 3) {
        if (!MayEndBefore(text[b - 1])) {
            b -= 1;
        } else if (!MayEndBefore(text[b - 2])) {
            b -= 2;
        } else if (!MayEndBefore(text[b - 3])) {
            b -= 3;
        } else {
            return b;
        }
    }
    return 0;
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
        const bool opener =
            k >= 3 && data[k - 1] == '-' && data[k - 2] == '!' && data[k - 3] == '<';
        if (opener) return true;
        end = k;
    }
    return in_comment;
}

MarkupFilterStream::MarkupFilterStream(std::size_t chunk_bytes)
    : chunk_bytes_(std::max<std::size_t>(chunk_bytes, 1)) {}

std::span<char> MarkupFilterStream::Room() {
    if (input_.size() < held_ + chunk_bytes_) input_.resize(held_ + chunk_bytes_);
    return {input_.data() + held_, chunk_bytes_};
}

void MarkupFilterStream::Put(std::size_t count, const Emit& emit) {
    held_ += std::min(count, chunk_bytes_);
    const std::size_t cut = LastFilterCut(std::string_view(input_.data(), held_));
    if (cut == 0) return;  // no cut yet: the stretch goes on
    Filter(cut, emit);
    std::memmove(input_.data(), input_.data() + cut, held_ - cut);
    held_ -= cut;
}

void MarkupFilterStream::Finish(const Emit& emit) {
    Filter(held_, emit);
    held_ = 0;
    in_comment_ = false;
}

void MarkupFilterStream::Filter(std::size_t length, const Emit& emit) {
    std::string_view stretch(input_.data(), length);
    const bool state_after = CommentStateAfter(stretch, in_comment_);
    if (in_comment_) {
        // The comment goes on up to and with the first closer.
        const std::size_t after = AfterFirstCloser(stretch);
        stretch.remove_prefix(after == std::string_view::npos ? stretch.size() : after);
    }
    in_comment_ = state_after;
    if (output_.size() < stretch.size()) output_.resize(stretch.size());
    const std::size_t written = FilterMarkupInto(stretch.data(), stretch.size(), output_.data());
    if (written > 0) emit(std::string_view(output_.data(), written));
}

void MarkupFilterStream::Run(std::string_view text, const Emit& emit) {
    while (!text.empty()) {
        const std::span<char> room = Room();
        const std::size_t count = std::min(room.size(), text.size());
        std::memcpy(room.data(), text.data(), count);
        text.remove_prefix(count);
        Put(count, emit);
    }
    Finish(emit);
}

}  // namespace tersanova
