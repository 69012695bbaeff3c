#include "engine/filter_markup.h"

#include "engine/kernels.h"

namespace tersanova {

std::size_t FilterMarkupInto(const char* src, std::size_t n, char* dst) {
    return ActiveKernel().filter_markup(src, n, dst);
}

Text FilterMarkup(std::string_view text) {
    Text out(text.size(), '\0');
    out.resize(FilterMarkupInto(text.data(), text.size(), out.data()));
    return out;
}

}  // namespace tersanova
