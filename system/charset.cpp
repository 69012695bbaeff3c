#include "system/charset.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>
#include <cwchar>

#include "system/exceptions.h"

namespace tersanova {

// Owns one locale_t of the C library.
struct Charset::LocaleHandle {
    explicit LocaleHandle(locale_t l) : locale(l) {}
    ~LocaleHandle() { freelocale(locale); }
    LocaleHandle(const LocaleHandle&) = delete;
    LocaleHandle& operator=(const LocaleHandle&) = delete;
    locale_t locale;
};

namespace {

// Makes a locale current for this thread only, for the lifetime of the guard.
class ThreadLocaleGuard {
  public:
    explicit ThreadLocaleGuard(locale_t l) : previous_(uselocale(l)) {}
    ~ThreadLocaleGuard() { uselocale(previous_); }
    ThreadLocaleGuard(const ThreadLocaleGuard&) = delete;
    ThreadLocaleGuard& operator=(const ThreadLocaleGuard&) = delete;

  private:
    locale_t previous_;
};

bool IsUtf8Name(const char* codeset) {
    return std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0;
}

}  // namespace

Charset Charset::FromLocale(const std::string& locale_name) {
    locale_t l = newlocale(LC_CTYPE_MASK, locale_name.c_str(), static_cast<locale_t>(nullptr));
    if (l == static_cast<locale_t>(nullptr)) {
        throw Exception("Locale " + locale_name + " is not available");
    }
    auto handle = std::make_shared<LocaleHandle>(l);

    Charset charset;
    const char* codeset = nl_langinfo_l(CODESET, l);
    charset.name_ = codeset != nullptr ? codeset : "";
    if (IsUtf8Name(charset.name_.c_str())) {
        charset.kind_ = CharsetKind::Utf8;
        return charset;
    }
    ThreadLocaleGuard guard(l);
    if (MB_CUR_MAX == 1) {
        return charset;
    }
    charset.kind_ = CharsetKind::DoubleByte;
    charset.locale_ = std::move(handle);
    for (int b = 1; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        std::mbstate_t state{};
        wchar_t wc = 0;
        charset.lead_[static_cast<std::size_t>(b)] =
            std::mbrtowc(&wc, &byte, 1, &state) == static_cast<std::size_t>(-2);
    }
    return charset;
}

Charset Charset::FromEnvironment() {
    try {
        return FromLocale("");
    } catch (const Exception&) {
        return Charset();
    }
}

Charset::Reader::Reader(const Charset& charset) : charset_(charset) {
    if (charset_.locale_) previous_ = uselocale(charset_.locale_->locale);
}

Charset::Reader::~Reader() {
    if (charset_.locale_) uselocale(previous_);
}

Charset::Character Charset::Reader::Next(const char* text, std::size_t length) {
    if (!charset_.locale_) return {Character::Kind::Whole, 1, false};
    wchar_t wc = 0;
    const std::size_t r = std::mbrtowc(&wc, text, length, &state_);
    if (r == static_cast<std::size_t>(-2)) {
        state_ = std::mbstate_t{};
        return {Character::Kind::Cut, 0, false};
    }
    if (r == static_cast<std::size_t>(-1) || r == 0) {
        state_ = std::mbstate_t{};
        return {Character::Kind::Invalid, 0, false};
    }
    return {Character::Kind::Whole, r, static_cast<unsigned long>(wc) > 0xFFFF};
}

}  // namespace tersanova
