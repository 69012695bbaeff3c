// The character set that texts are counted in: the user's LC_CTYPE charset, or any other one a
// caller names. It is a plain value handed to the engine, so nothing depends on the process locale.
#pragma once

#include <array>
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
    static Charset Utf8() { Charset c; c.kind_ = CharsetKind::Utf8; c.name_ = "UTF-8"; return c; }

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

    // Number of UTF-16 code units of a text in a DoubleByte charset, through the C library's
    // multibyte functions; each byte that starts no valid character counts one.
    long long CountDoubleByteUnits(const char* text, std::size_t length) const;

    // The same count, but stopping before a character that the end of the text cuts short and
    // that more bytes could still complete; `stop` receives where it stopped (length when no
    // character was cut). For counting a text that comes in pieces.
    long long CountDoubleByteUnitsBeforeCut(const char* text, std::size_t length,
                                            std::size_t& stop) const;

private:
    struct LocaleHandle;

    long long CountUnits(const char* text, std::size_t length, bool stop_at_cut,
                         std::size_t& stop) const;

    CharsetKind kind_ = CharsetKind::SingleByte;
    std::string name_ = "ANSI_X3.4-1968";
    std::array<bool, 256> lead_{};
    std::shared_ptr<LocaleHandle> locale_;
};

}  // namespace tersanova
