// Where the HTML tokenizer ends a tag, read a byte at a time through its states: only tags the
// quicker readings may have misread come here (an attribute name that starts with '=', quotes
// inside an unquoted value).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/kernels/safe/bytes.h"

namespace tersanova::kernels::safe {
namespace {

// The tokenizer's states inside a tag, and Ended just past its '>'.
enum class TagIn : std::uint8_t {
    Name,
    BeforeAttribute,
    Attribute,
    AfterAttribute,
    BeforeValue,
    Double,
    Single,
    Unquoted,
    AfterQuoted,
    SelfClosing,
    Ended,
};

// Where one byte takes the tokenizer: its next state, and whether that state reads the same
// byte again.
struct TagMove {
    TagIn to;
    bool again = false;
};

inline TagMove NextTagState(TagIn in, char c) {
    const bool space = IsSpace(c);
    switch (in) {
        case TagIn::Name:
            return {space      ? TagIn::BeforeAttribute
                    : c == '/' ? TagIn::SelfClosing
                    : c == '>' ? TagIn::Ended
                               : in};
        case TagIn::BeforeAttribute:
            if (space) return {in};
            if (c == '/' || c == '>') return {TagIn::AfterAttribute, true};
            return {TagIn::Attribute};  // '=' too starts a name here
        case TagIn::Attribute:
            if (space || c == '/' || c == '>') return {TagIn::AfterAttribute, true};
            return {c == '=' ? TagIn::BeforeValue : in};
        case TagIn::AfterAttribute:
            if (space) return {in};
            return {c == '/'   ? TagIn::SelfClosing
                    : c == '=' ? TagIn::BeforeValue
                    : c == '>' ? TagIn::Ended
                               : TagIn::Attribute};
        case TagIn::BeforeValue:
            if (space) return {in};
            return {c == '"'    ? TagIn::Double
                    : c == '\'' ? TagIn::Single
                    : c == '>'  ? TagIn::Ended
                                : TagIn::Unquoted};
        case TagIn::Double:
            return {c == '"' ? TagIn::AfterQuoted : in};
        case TagIn::Single:
            return {c == '\'' ? TagIn::AfterQuoted : in};
        case TagIn::Unquoted:
            return {space ? TagIn::BeforeAttribute : c == '>' ? TagIn::Ended : in};
        case TagIn::AfterQuoted:
            if (space) return {TagIn::BeforeAttribute};
            if (c == '/' || c == '>') return {c == '/' ? TagIn::SelfClosing : TagIn::Ended};
            return {TagIn::BeforeAttribute, true};
        case TagIn::SelfClosing:
            return c == '>' ? TagMove{TagIn::Ended} : TagMove{TagIn::BeforeAttribute, true};
        case TagIn::Ended:
            break;
    }
    return {TagIn::Ended};
}

// The position just after the tag that starts with the '<' at `at`, as the HTML tokenizer ends
// it, or 0 when the text ends first.
inline size_t TagEndAsRead(const char* s, size_t n, size_t at) {
    size_t k = at + 1;
    if (k < n && s[k] == '/') ++k;
    TagIn in = TagIn::Name;
    while (k < n) {
        const TagMove move = NextTagState(in, s[k]);
        in = move.to;
        if (in == TagIn::Ended) return k + 1;
        if (!move.again) ++k;
    }
    return 0;
}

}  // namespace
}  // namespace tersanova::kernels::safe
