// The encodings a web server can send a file in, each made by the library that does it best: brotli
// (libbrotlienc), gzip (libdeflate) and zstd (libzstd). A file's compressed form is kept beside it,
// named after it with the encoding's suffix ("page.html.br"), for servers that send such files
// to clients that accept the encoding.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tersanova::wire {

enum class Codec { Brotli, Gzip, Zstd };

inline constexpr Codec kCodecs[] = {Codec::Brotli, Codec::Gzip, Codec::Zstd};

struct Encoding {
    Codec codec = Codec::Brotli;
    int level = 0;
};

// "br", "gz", "zst": the name on the command line, and the suffix of the file (after a dot).
std::string_view NameOf(Codec codec);
// "brotli", "gzip", "zstd": as the report names it.
std::string_view LongNameOf(Codec codec);
std::optional<Codec> CodecNamed(std::string_view name);

// The levels a codec takes, and the one it gets unless told: for files made once and sent many
// times, the smallest output that still costs no more time than the level people use today
// (brotli -q 11, gzip -9, zstd -19).
int LowestLevel(Codec codec);
int HighestLevel(Codec codec);
int DefaultLevel(Codec codec);

// The text compressed; a decoder of the encoding gives back exactly the text. Throws
// std::bad_alloc when memory runs out, std::runtime_error if the library fails otherwise.
std::string Compress(const Encoding& encoding, std::string_view text);

}  // namespace tersanova::wire
