// The safe profile's plain kernel: the state machine over byte-at-a-time runs, the reference
// every vector kernel must equal.
#include "engine/kernels/safe/css_machine.h"
#include "engine/kernels/safe/markup_machine.h"
#include "engine/kernels/safe_kernel_list.h"
#include "engine/script/js_filter.h"
#include "engine/script/js_filter_with.h"

namespace tersanova {

// Picks only how runs are scanned, through PlainRuns; the filtering rules sit in the
// FilterMarkupWith template, so a rule changed there reaches whatever else instantiates it.
FilterResult SafeMarkupReference(const char* src, std::size_t n, char* dst, SafeState& state,
                                 bool last) {
    return kernels::safe::FilterMarkupWith<kernels::safe::PlainRuns>(src, n, dst, state, last);
}

FilterResult SafeCssReference(const char* src, std::size_t n, char* dst, SafeState& state,
                              bool last) {
    return kernels::safe::FilterCssWith<kernels::safe::PlainRuns>(src, n, dst, state, last);
}

// Unlike the two above, this takes no SafeState and no `last`, so a call cannot resume an earlier
// one: src has to hold the whole script.
ReadResult FilterJavaScriptReference(const char* src, std::size_t n, char* dst,
                                     script::LexerOptions options) {
    return script::FilterJavaScriptWith<script::PlainScriptRuns>(src, n, dst, options);
}

namespace kernels {

// Filled by position. The markup and CSS functions have the same signature, so swapping them would
// still compile.
const SafeKernel kSafePlain = {"plain", SafeMarkupReference, SafeCssReference,
                               FilterJavaScriptReference};

}  // namespace kernels

}  // namespace tersanova
