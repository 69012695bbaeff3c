#include "engine/safe_filter.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "engine/filter_markup.h"
#include "engine/kernel_level.h"
#include "engine/large_text.h"
#include "engine/stream_feed.h"
#if defined(TERSANOVA_X86_KERNELS)
#include "engine/kernels/safe_kernel_list.h"
#endif

namespace tersanova {

namespace {

const SafeKernel kSafePlain = {"plain", SafeMarkupReference, SafeCssReference};

// The family's member for an instruction-set level: every family runs at the same level.
const SafeKernel& SafeKernelOfLevel(KernelLevel level) {
    switch (level) {
#if defined(TERSANOVA_X86_KERNELS)
        case KernelLevel::Sse:
            return kernels::kSafeSse;
        case KernelLevel::Avx2:
            return kernels::kSafeAvx2;
        case KernelLevel::Avx512:
            return kernels::kSafeAvx512;
#endif
        default:
            return kSafePlain;
    }
}

// A text's starting state for the filter of that kind.
SafeState StartOf(FilterKind kind) {
    SafeState state;
    state.xml_file = kind == FilterKind::SafeXml;
    return state;
}

Text FilterWhole(SafeFilterFunction filter, std::string_view text, SafeState state = {}) {
    Text out = LargeText(text.size());
    const FilterResult result = filter(text.data(), text.size(), out.data(), state, true);
    out.resize(result.written);
    return out;
}

}  // namespace

std::span<const SafeKernel* const> SupportedSafeKernels() {
    static const auto list = [] {
        std::array<const SafeKernel*, kKernelLevels> found{};
        std::size_t count = 0;
        for (const KernelLevel level : SupportedKernelLevels()) {
            found[count++] = &SafeKernelOfLevel(level);
        }
        return std::pair{found, count};
    }();
    return {list.first.data(), list.second};
}

const SafeKernel* FindSafeKernel(std::string_view name) {
    const auto level = FindKernelLevel(name);
    return level ? &SafeKernelOfLevel(*level) : nullptr;
}

const SafeKernel& ChooseSafeKernel(const char* requested, std::string& note) {
    return SafeKernelOfLevel(ChooseKernelLevel(requested, note));
}

const SafeKernel& ActiveSafeKernel() {
    // The note, if any, is the default kernels' own and is told from there.
    static const SafeKernel& active = SafeKernelOfLevel(ActiveKernelLevel());
    return active;
}

Text SafeFilterMarkup(std::string_view text) {
    return FilterWhole(ActiveSafeKernel().markup, text);
}

Text SafeFilterCss(std::string_view text) { return FilterWhole(ActiveSafeKernel().css, text); }

Text FilterText(FilterKind kind, std::string_view text) {
    switch (kind) {
        case FilterKind::DefaultMarkup:
            return FilterMarkup(text);
        case FilterKind::SafeMarkup:
            return SafeFilterMarkup(text);
        case FilterKind::SafeXml:
            return FilterWhole(ActiveSafeKernel().markup, text, StartOf(kind));
        case FilterKind::SafeCss:
            return SafeFilterCss(text);
        case FilterKind::Unchanged:
            break;
    }
    return Text(text);
}

SafeFilterStream::SafeFilterStream(FilterKind kind, std::size_t chunk_bytes)
    : kind_(kind), chunk_bytes_(std::max<std::size_t>(chunk_bytes, 1)), state_(StartOf(kind)) {}

std::span<char> SafeFilterStream::Room() {
    // Bytes held back (a long comment, an unclosed tag) at least double with each piece, so
    // looking at them again costs no more than once more in all.
    const std::size_t room = std::max(chunk_bytes_, held_);
    if (input_.size() < held_ + room) input_.resize(held_ + room);
    return {input_.data() + held_, room};
}

void SafeFilterStream::Put(std::size_t count, const Emit& emit) {
    held_ += std::min(count, input_.size() - held_);
    Filter(false, emit);
}

void SafeFilterStream::Finish(const Emit& emit) {
    Filter(true, emit);
    held_ = 0;
    state_ = StartOf(kind_);
}

void SafeFilterStream::Filter(bool last, const Emit& emit) {
    if (output_.size() < held_) output_.resize(held_);
    FilterResult result{held_, held_};
    switch (kind_) {
        case FilterKind::DefaultMarkup:
        case FilterKind::SafeMarkup:
        case FilterKind::SafeXml:
            result = ActiveSafeKernel().markup(input_.data(), held_, output_.data(), state_, last);
            break;
        case FilterKind::SafeCss:
            result = ActiveSafeKernel().css(input_.data(), held_, output_.data(), state_, last);
            break;
        case FilterKind::Unchanged:
            if (held_ > 0) std::memcpy(output_.data(), input_.data(), held_);
            break;
    }
    if (result.written > 0) emit(std::string_view(output_.data(), result.written));
    std::memmove(input_.data(), input_.data() + result.consumed, held_ - result.consumed);
    held_ -= result.consumed;
}

void SafeFilterStream::Run(std::string_view text, const Emit& emit) { FeedWhole(*this, text, emit); }

}  // namespace tersanova
