/*
 * Checks a text against the JSON grammar and copies its tokens in the same pass, leaving out the
 * whitespace between them. A loop holds what may come next in one state and the brackets still
 * open in a stack, so nesting uses no recursion. StringEnd and NumberEnd find where a token ends
 * without writing anything; only then is it copied. The first token that does not fit gives up the
 * partial output, and KeptAsIs writes the whole text over it.
 */
#include "engine/script/json_filter.h"

#include <cstring>
#include <vector>

namespace tersanova {
namespace {

bool IsJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The end of the string that starts at `at` (its opening quote), or 0 when it is not valid.
std::size_t StringEnd(const char* s, std::size_t n, std::size_t at) {
    // A valid end is at least at + 2, so 0 is free to mean failure.
    std::size_t k = at + 1;
    while (k < n) {
        const auto c = static_cast<unsigned char>(s[k]);
        if (c == '"') return k + 1;
        // Unsigned, so that bytes from 0x80 up are not taken for control characters where char is
        // signed.
        if (c < 0x20) return 0;
        if (c == '\\') {
            if (k + 1 >= n) return 0;
            const char e = s[k + 1];
            if (e == 'u') {
                for (std::size_t h = k + 2; h < k + 6; ++h) {
                    // strchr also finds the terminating zero of its list, so a zero byte in the
                    // text needs its own test.
                    if (h >= n || std::strchr("0123456789abcdefABCDEF", s[h]) == nullptr ||
                        s[h] == '\0') {
                        return 0;
                    }
                }
                k += 6;
                continue;
            }
            if (std::strchr("\"\\/bfnrt", e) == nullptr || e == '\0') return 0;
            k += 2;
            continue;
        }
        ++k;
    }
    return 0;
}

// The end of the number that starts at `at`, or 0 when none does.
std::size_t NumberEnd(const char* s, std::size_t n, std::size_t at) {
    std::size_t k = at;
    const auto digits = [&] {
        const std::size_t from = k;
        while (k < n && IsDigit(s[k])) ++k;
        return k > from;
    };
    if (k < n && s[k] == '-') ++k;
    if (k < n && s[k] == '0') {
        // A leading zero stands alone: for "01" the end is after the 0, and the caller's next
        // state then rejects the 1.
        ++k;
    } else if (!digits()) {
        return 0;
    }
    if (k < n && s[k] == '.') {
        ++k;
        if (!digits()) return 0;
    }
    if (k < n && (s[k] == 'e' || s[k] == 'E')) {
        ++k;
        if (k < n && (s[k] == '+' || s[k] == '-')) ++k;
        if (!digits()) return 0;
    }
    return k;
}

}  // namespace

ReadResult FilterJson(const char* src, std::size_t n, char* dst) {
    // The OrClose states come only right after an opening bracket. After a comma it is Value or
    // Key, so "[]" passes and "[1,]" fails.
    enum class Want { Value, ValueOrClose, Key, KeyOrClose, Colon, CommaOrClose, Nothing };
    std::vector<char> open;  // '{' and '[' not yet closed
    Want want = Want::Value;
    std::size_t i = 0;
    std::size_t out = 0;
    // Moves both positions on together; out never passes i, so n bytes of dst are enough. memcpy
    // needs src and dst not to overlap.
    const auto copy = [&](std::size_t end) {
        std::memcpy(dst + out, src + i, end - i);
        out += end - i;
        i = end;
    };
    // i still stands at the start of the token that failed, so a string broken further on is
    // reported at the line of its opening quote.
    const auto fail = [&](const char* why) { return KeptAsIs(src, n, dst, why, i); };
    // To be asked after the closing bracket's pop_back, since it looks at what is still open.
    const auto after_value = [&] { return open.empty() ? Want::Nothing : Want::CommaOrClose; };
    if (n >= 3 && std::memcmp(src, "\xEF\xBB\xBF", 3) == 0) copy(3);
    // For "[1, 2]" the states run Value, ValueOrClose, CommaOrClose, Value, CommaOrClose, Nothing,
    // and 5 of the 6 bytes are written.
    while (true) {
        while (i < n && IsJsonSpace(src[i])) ++i;
        if (i == n) {
            if (want == Want::Nothing) return {out, nullptr, 0};
            return fail(out == 0 ? "no value" : "an unfinished value");
        }
        const char c = src[i];
        switch (want) {
            case Want::Value:
            case Want::ValueOrClose:
                if (want == Want::ValueOrClose && c == ']') {
                    open.pop_back();
                    copy(i + 1);
                    want = after_value();
                } else if (c == '{' || c == '[') {
                    open.push_back(c);
                    copy(i + 1);
                    want = c == '{' ? Want::KeyOrClose : Want::ValueOrClose;
                } else if (c == '"') {
                    const std::size_t end = StringEnd(src, n, i);
                    if (end == 0) return fail("a string that is not valid");
                    copy(end);
                    want = after_value();
                } else if (c == '-' || IsDigit(c)) {
                    const std::size_t end = NumberEnd(src, n, i);
                    if (end == 0) return fail("a number that is not valid");
                    copy(end);
                    want = after_value();
                } else {
                    std::size_t length = 0;
                    for (const char* literal : {"true", "false", "null"}) {
                        const std::size_t l = std::strlen(literal);
                        if (n - i >= l && std::memcmp(src + i, literal, l) == 0) length = l;
                    }
                    // In "nullx" the literal matches, and the x fails in the state after it.
                    if (length == 0) return fail("a character no value starts with");
                    copy(i + length);
                    want = after_value();
                }
                break;
            case Want::Key:
            case Want::KeyOrClose:
                if (want == Want::KeyOrClose && c == '}') {
                    open.pop_back();
                    copy(i + 1);
                    want = after_value();
                } else if (c == '"') {
                    const std::size_t end = StringEnd(src, n, i);
                    if (end == 0) return fail("a string that is not valid");
                    copy(end);
                    want = Want::Colon;
                } else {
                    return fail("a member without a name");
                }
                break;
            case Want::Colon:
                if (c != ':') return fail("a member without ':'");
                copy(i + 1);
                want = Want::Value;
                break;
            case Want::CommaOrClose:
                if (c == ',') {
                    copy(i + 1);
                    // open is not empty here: after_value gives CommaOrClose only while a bracket
                    // is open.
                    want = open.back() == '{' ? Want::Key : Want::Value;
                } else if (c == (open.back() == '{' ? '}' : ']')) {
                    open.pop_back();
                    copy(i + 1);
                    want = after_value();
                } else {
                    return fail("a missing ',' or closing bracket");
                }
                break;
            case Want::Nothing:
                return fail("more text after the value");
        }
    }
}

}  // namespace tersanova
