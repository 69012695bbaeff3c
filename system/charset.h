// The character set that texts are counted in: the user's LC_CTYPE charset, or any other one a
// caller names. It is a plain value handed to the engine, so nothing depends on the process locale.
#pragma once

#include <locale.h>

#include <array>
#include <cstddef>
#include <cwchar>
#include <memory>
#include <string>

namespace tersanova {

enum class CharsetKind {
    SingleByte,  // one character a byte (the C locale, ISO-8859-x, KOI8-R, ...)
    Utf8,        // counted in UTF-16 code units
    DoubleByte,  // lead bytes take the next byte with them (GBK, Shift_JIS, Big5, EUC-x, ...)
};

class Charset {
  public:
    // A single-byte charset: every byte is one character.
    Charset() = default;

    static Charset SingleByte() { return Charset(); }
    static Charset Utf8() {
        Charset c;
        c.kind_ = CharsetKind::Utf8;
        c.name_ = "UTF-8";
        return c;
    }

    // The charset of a named locale's LC_CTYPE (for instance "ja_JP.SJIS"). Throws Exception when
    // the locale is not installed.
    static Charset FromLocale(const std::string& locale_name);

    // The charset of the user's LC_CTYPE locale as the environment sets it (LC_ALL, LC_CTYPE,
    // LANG); the single-byte C charset when none is set or it is not installed.
    static Charset FromEnvironment();

    CharsetKind Kind() const { return kind_; }
    const std::string& Name() const { return name_; }

    // True when the byte starts a two-byte character (only for DoubleByte charsets).
    bool IsLeadByte(unsigned char byte) const { return lead_[byte]; }

    // What the C library reads at the start of some bytes in this charset.
    struct Character {
        enum class Kind {
            Whole,    // a character of `length` bytes
            Invalid,  // the first byte begins no character
            Cut,      // the bytes begin a character that more bytes could complete
        } kind;
        std::size_t length;  // bytes of a whole character
        bool beyond_bmp;     // a whole character above U+FFFF (two UTF-16 units)
    };

    // Reads the characters of a text one after another, through the C library's multibyte
    // functions, with the charset's locale current on this thread while the reader lives.
    class Reader {
      public:
        explicit Reader(const Charset& charset);
        ~Reader();
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;

        // The character at the start of the `length` bytes at text (length at least 1).
        Character Next(const char* text, std::size_t length);

      private:
        const Charset& charset_;
        locale_t previous_{};
        std::mbstate_t state_{};
    };

  private:
    struct LocaleHandle;

    CharsetKind kind_ = CharsetKind::SingleByte;
    std::string name_ = "ANSI_X3.4-1968";
    std::array<bool, 256> lead_{};
    std::shared_ptr<LocaleHandle> locale_;
};

}  // namespace tersanova
