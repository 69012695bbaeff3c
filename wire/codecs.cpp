#include "wire/codecs.h"

#include <brotli/encode.h>
#include <libdeflate.h>
#include <zstd.h>
#include <zstd_errors.h>

#include <algorithm>
#include <memory>
#include <new>
#include <stdexcept>

namespace tersanova::wire {
namespace {

// The window brotli may look back over: as large as the text (at least the format's least), up
// to the format's most, so that a large file finds its repeats far back as a small one does.
int BrotliWindow(std::size_t size) {
    int bits = BROTLI_MIN_WINDOW_BITS;
    while (bits < BROTLI_MAX_WINDOW_BITS && (std::size_t{1} << bits) - 16 < size) {
        ++bits;
    }
    return bits;
}

std::string Brotli(int level, std::string_view text) {
    std::string out(BrotliEncoderMaxCompressedSize(text.size()), '\0');
    if (out.empty()) {
        throw std::bad_alloc();  // too large to say how large its compressed form may grow
    }
    std::size_t size = out.size();
    if (BrotliEncoderCompress(level, BrotliWindow(text.size()), BROTLI_MODE_TEXT, text.size(),
                              reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                              reinterpret_cast<std::uint8_t*>(out.data())) == BROTLI_FALSE) {
        throw std::runtime_error("brotli could not compress the text");
    }
    out.resize(size);
    return out;
}

struct DeflateCompressorFree {
    void operator()(libdeflate_compressor* compressor) const {
        libdeflate_free_compressor(compressor);
    }
};

std::string Gzip(int level, std::string_view text) {
    const std::unique_ptr<libdeflate_compressor, DeflateCompressorFree> compressor(
        libdeflate_alloc_compressor(level));
    if (!compressor) {
        throw std::bad_alloc();
    }
    std::string out(libdeflate_gzip_compress_bound(compressor.get(), text.size()), '\0');
    const std::size_t size = libdeflate_gzip_compress(compressor.get(), text.data(), text.size(),
                                                      out.data(), out.size());
    if (size == 0) {
        throw std::runtime_error("gzip could not compress the text");
    }
    out.resize(size);
    return out;
}

std::string Zstd(int level, std::string_view text) {
    std::string out(ZSTD_compressBound(text.size()), '\0');
    const std::size_t size = ZSTD_compress(out.data(), out.size(), text.data(), text.size(), level);
    if (ZSTD_isError(size)) {
        if (ZSTD_getErrorCode(size) == ZSTD_error_memory_allocation) {
            throw std::bad_alloc();
        }
        throw std::runtime_error(std::string("zstd could not compress the text: ") +
                                 ZSTD_getErrorName(size));
    }
    out.resize(size);
    return out;
}

}  // namespace

namespace {

// What the program knows of each codec, in the order of Codec.
struct CodecFacts {
    std::string_view name;       // on the command line, and the sibling's suffix
    std::string_view long_name;  // in the report
    int lowest;
    int highest;
    int default_level;
};

constexpr CodecFacts kFacts[] = {
    {"br", "brotli", BROTLI_MIN_QUALITY, BROTLI_MAX_QUALITY, BROTLI_MAX_QUALITY},
    // libdeflate's 9 is smaller than gzip -9 at less time; 12 gains 3 % more at 6 times the time.
    {"gz", "gzip", 1, 12, 9},
    // ZSTD_maxCLevel() has said 22 in every release.
    {"zst", "zstd", 1, 22, 19},
};

const CodecFacts& FactsOf(Codec codec) { return kFacts[static_cast<std::size_t>(codec)]; }

}  // namespace

std::string_view NameOf(Codec codec) { return FactsOf(codec).name; }

std::string_view LongNameOf(Codec codec) { return FactsOf(codec).long_name; }

std::optional<Codec> CodecNamed(std::string_view name) {
    for (const Codec codec : kCodecs) {
        if (name == NameOf(codec) || name == LongNameOf(codec)) {
            return codec;
        }
    }
    return std::nullopt;
}

int LowestLevel(Codec codec) { return FactsOf(codec).lowest; }

int HighestLevel(Codec codec) { return FactsOf(codec).highest; }

int DefaultLevel(Codec codec) { return FactsOf(codec).default_level; }

std::string Compress(const Encoding& encoding, std::string_view text) {
    const int level =
        std::clamp(encoding.level, LowestLevel(encoding.codec), HighestLevel(encoding.codec));
    switch (encoding.codec) {
        case Codec::Brotli:
            return Brotli(level, text);
        case Codec::Gzip:
            return Gzip(level, text);
        case Codec::Zstd:
            return Zstd(level, text);
    }
    return {};
}

}  // namespace tersanova::wire
