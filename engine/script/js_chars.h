// The characters JavaScript source is made of, as the script filter tells them apart: word
// characters (identifiers, keywords, numbers), whitespace and line terminators, in ASCII and in
// UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace tersanova::script {

inline bool IsAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
inline bool IsAsciiLineBreak(char c) { return c == '\n' || c == '\r'; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A byte of an identifier, keyword or number as written: ASCII letters, digits, '_', '$', the
// backslash of an escape, and every byte outside ASCII (whitespace there is told apart first).
// Looked up in a table: every token's bytes are.
struct WordBytes {
    bool is[256] = {};
    bool plain[256] = {};  // ... but the backslash and the bytes outside ASCII, which need a look
    constexpr WordBytes() {
        for (int c = 0; c < 256; ++c) {
            plain[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '_' || c == '$';
            is[c] = plain[c] || c == '\\' || c >= 0x80;
        }
    }
};
inline constexpr WordBytes kWordBytes;
inline bool IsWordByte(char c) { return kWordBytes.is[static_cast<unsigned char>(c)]; }
inline bool IsPlainWordByte(char c) { return kWordBytes.plain[static_cast<unsigned char>(c)]; }

// Whether a gap (whitespace or a comment) may start with the byte.
inline bool MayStartGap(char c) {
    return c == ' ' || c == '\n' || c == '/' || c == '\t' || c == '\r' || c == '\v' || c == '\f' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Whether the text is one of the words. Tokens and words are short: they are compared a byte at
// a time, in line, with no call to compare lengths the caller knows.
inline bool IsOneOf(std::string_view text, std::initializer_list<std::string_view> words) {
#pragma GCC unroll 16
    for (const std::string_view w : words) {
        if (w.size() != text.size()) continue;
        std::size_t k = 0;
        while (k < w.size() && w[k] == text[k]) ++k;
        if (k == w.size()) return true;
    }
    return false;
}

// The keywords that decide how what follows them is read, and what each decides (bits).
enum KeywordRole : std::uint8_t {
    kRegexAfter = 1,    // a '/' after it starts a regular expression
    kObjectAfter = 2,   // a '{' after it starts an object literal
    kHeadAfter = 4,     // a '(' after it opens the head of if, while, for or with
    kNoBreakAfter = 8,  // a line break after it may end the statement
};

// The keywords in a table of 64 slots, each in the slot its first two bytes and length choose
// (no two share one): a word is told in one look and at most one comparison.
class Keywords {
  public:
    constexpr Keywords() {
        constexpr std::uint8_t kRegexObject = kRegexAfter | kObjectAfter;
        const Slot words[] = {
            {"return", kRegexObject | kNoBreakAfter},
            {"typeof", kRegexObject},
            {"instanceof", kRegexObject},
            {"in", kRegexObject},
            {"new", kRegexObject},
            {"delete", kRegexObject},
            {"void", kRegexObject},
            {"throw", kRegexObject | kNoBreakAfter},
            {"case", kRegexObject},
            {"yield", kRegexObject | kNoBreakAfter},
            {"await", kRegexObject | kNoBreakAfter},
            {"do", kRegexAfter},
            {"else", kRegexAfter},
            {"extends", kRegexAfter},
            {"if", kHeadAfter},
            {"while", kHeadAfter},
            {"for", kHeadAfter},
            {"with", kHeadAfter},
            {"break", kNoBreakAfter},
            {"continue", kNoBreakAfter},
            {"async", kNoBreakAfter},
        };
        for (const Slot& word : words) {
            Slot& slot = slots_[SlotOf(word.word)];
            if (!slot.word.empty()) throw "two keywords share a slot";  // stops the build
            slot = word;
        }
    }
    // The roles of the word, 0 for a word that is no such keyword.
    constexpr std::uint8_t RolesOf(std::string_view word) const {
        if (word.size() < 2) return 0;
        const Slot& slot = slots_[SlotOf(word)];
        return slot.word == word ? slot.roles : 0;
    }

  private:
    struct Slot {
        std::string_view word;
        std::uint8_t roles = 0;
    };
    static constexpr std::size_t SlotOf(std::string_view word) {
        return (word.size() + static_cast<unsigned char>(word[0]) +
                38 * static_cast<unsigned char>(word[1])) &
               63;
    }
    Slot slots_[64] = {};
};
inline constexpr Keywords kKeywords;

inline std::uint8_t KeywordRoles(std::string_view word) { return kKeywords.RolesOf(word); }

// Whether s holds the prefix at `at`.
inline bool StartsWith(std::string_view s, std::size_t at, std::string_view prefix) {
    if (s.size() - at < prefix.size()) return false;
    for (std::size_t k = 0; k < prefix.size(); ++k) {
        if (s[at + k] != prefix[k]) return false;
    }
    return true;
}

// The length of the whitespace character outside ASCII at p (U+00A0, U+1680, U+2000 to U+200A,
// U+202F, U+205F, U+3000, U+FEFF) or of the line terminator U+2028 or U+2029; 0 for any other.
// line_break tells which of the two it is.
std::size_t WideSpaceLength(const char* p, std::size_t n, bool& line_break);

// Whether a line terminator starts at p: LF, CR, U+2028 or U+2029.
inline bool StartsLineBreak(const char* p, std::size_t n) {
    if (IsAsciiLineBreak(p[0])) return true;
    bool line_break = false;
    return static_cast<unsigned char>(p[0]) == 0xE2 && WideSpaceLength(p, n, line_break) > 0 &&
           line_break;
}

// Whether the text holds a line terminator.
bool HoldsLineBreak(std::string_view text);

// The length of the UTF-8 character that starts at p; 1 for a byte that starts none.
std::size_t CharacterLength(const char* p, std::size_t n);

// The length of the punctuator at the start of p (up to n bytes), or 0 when none starts there.
// A '/' counts only when `division` is set (otherwise it starts a regular expression).
inline std::size_t PunctuatorLength(const char* p, std::size_t n, bool division) {
    // The longest punctuator that fits, as the tokenizer takes it.
    const auto at = [&](std::size_t k) { return k < n ? p[k] : '\0'; };
    const char c = at(0);
    switch (c) {
        case '{':
        case '}':
        case '(':
        case ')':
        case '[':
        case ']':
        case ';':
        case ',':
        case '~':
        case ':':
        case '@':
            return 1;
        case '.':
            return at(1) == '.' && at(2) == '.' ? 3 : 1;
        case '?':
            if (at(1) == '?') return at(2) == '=' ? 3 : 2;
            return at(1) == '.' && !IsDigit(at(2)) ? 2 : 1;  // a ? .5 : b
        case '=':
        case '!':
            if (at(1) == '=') return at(2) == '=' ? 3 : 2;
            return c == '=' && at(1) == '>' ? 2 : 1;
        case '+':
        case '-':
            return at(1) == c || at(1) == '=' ? 2 : 1;
        case '%':
        case '^':
            return at(1) == '=' ? 2 : 1;
        case '/':
            if (!division) return 0;
            return at(1) == '=' ? 2 : 1;
        case '*':
        case '&':
        case '|':
            if (at(1) == c) return at(2) == '=' ? 3 : 2;  // **, **=, &&, &&=, ||, ||=
            return at(1) == '=' ? 2 : 1;
        case '<':
            if (at(1) == '<') return at(2) == '=' ? 3 : 2;
            return at(1) == '=' ? 2 : 1;
        case '>':
            if (at(1) == '>') {
                if (at(2) == '>') return at(3) == '=' ? 4 : 3;
                return at(2) == '=' ? 3 : 2;
            }
            return at(1) == '=' ? 2 : 1;
        default:
            return 0;
    }
}

}  // namespace tersanova::script
