// Feeds the fuzzer's bytes to the script and JSON filters: the output is never longer than the
// input; a script that is read comes out as the same tokens in the same order (the filter's own
// tokenizer reads both) and, in a page, with no marker of the page's parser the input did not
// hold; a text that is not read comes out byte for byte; JSON that is read comes out the same when
// filtered again.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/script/inline_script.h"
#include "engine/script/js_filter.h"
#include "engine/script/js_lexer.h"
#include "engine/script/json_filter.h"

namespace {

using namespace tersanova;

void Check(bool holds) {
    if (!holds) std::abort();
}

std::vector<std::string_view> Tokens(std::string_view text) {
    script::Lexer lexer(text, {});
    std::vector<std::string_view> tokens;
    while (true) {
        lexer.SkipGap();
        const script::Token token = lexer.Next();
        Check(lexer.Error() == nullptr);
        if (token.kind == script::TokenKind::End) return tokens;
        tokens.push_back(token.text);
    }
}

std::size_t Count(std::string text, const char* marker) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::size_t count = 0;
    for (std::size_t at = text.find(marker); at != std::string::npos;
         at = text.find(marker, at + 1)) {
        ++count;
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string in(reinterpret_cast<const char*>(data), size);
    std::string out(size, '\0');

    const ReadResult script = FilterJavaScript(in.data(), size, out.data());
    Check(script.written <= size);
    if (script.unreadable == nullptr) {
        Check(Tokens(std::string_view(out.data(), script.written)) == Tokens(in));
    } else {
        Check(std::string_view(out.data(), script.written) == in);
    }

    const ReadResult page = FilterJavaScript(in.data(), size, out.data(), {.inline_script = true});
    Check(page.written <= size);
    const std::string page_out(out.data(), page.written);
    for (const char* marker : {"<!--", "-->", "<script", "</script"}) {
        Check(Count(page_out, marker) <= Count(in, marker));
    }

    const ReadResult json = FilterJson(in.data(), size, out.data());
    Check(json.written <= size);
    if (json.unreadable == nullptr) {
        const std::string once(out.data(), json.written);
        std::string twice(once.size(), '\0');
        const ReadResult again = FilterJson(once.data(), once.size(), twice.data());
        Check(again.unreadable == nullptr && twice.substr(0, again.written) == once);
    }
    return 0;
}
