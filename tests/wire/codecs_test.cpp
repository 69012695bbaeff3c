// Each encoding's output is read back by the library that decodes it (the distribution's
// brotli, libdeflate and zstd decoders): exactly the text, for an empty text, a page, bytes no
// encoder can shrink, and at every level's ends.
#include "wire/codecs.h"

#include <brotli/decode.h>
#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zstd.h>

#include <random>
#include <string>

#include "wire/sibling_mark.h"

namespace tersanova::wire {
namespace {

std::string Decoded(Codec codec, const std::string& data, std::size_t size) {
    std::string out(size, '\0');
    switch (codec) {
        case Codec::Brotli: {
            std::size_t got = out.size();
            EXPECT_EQ(BrotliDecoderDecompress(data.size(),
                                              reinterpret_cast<const std::uint8_t*>(data.data()),
                                              &got, reinterpret_cast<std::uint8_t*>(out.data())),
                      BROTLI_DECODER_RESULT_SUCCESS);
            out.resize(got);
            break;
        }
        case Codec::Gzip: {
            libdeflate_decompressor* d = libdeflate_alloc_decompressor();
            std::size_t got = 0;
            EXPECT_EQ(libdeflate_gzip_decompress(d, data.data(), data.size(), out.data(),
                                                 out.size(), &got),
                      LIBDEFLATE_SUCCESS);
            libdeflate_free_decompressor(d);
            out.resize(got);
            break;
        }
        case Codec::Zstd: {
            const std::size_t got =
                ZSTD_decompress(out.data(), out.size(), data.data(), data.size());
            EXPECT_FALSE(ZSTD_isError(got));
            out.resize(ZSTD_isError(got) ? 0 : got);
            break;
        }
    }
    return out;
}

TEST(Codecs, EveryEncodingDecodesToTheTextAtEveryLevelsEnds) {
    std::mt19937 random(7);
    std::string noise(70000, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    std::string page;
    for (int i = 0; i < 2000; ++i) page += "<p class=\"x\">line " + std::to_string(i) + "</p>\n";
    for (const Codec codec : kCodecs) {
        for (const int level : {LowestLevel(codec), DefaultLevel(codec), HighestLevel(codec)}) {
            for (const std::string& text : {std::string(), page, noise}) {
                const std::string packed = Compress({codec, level}, text);
                EXPECT_EQ(Decoded(codec, packed, text.size() + 1), text)
                    << NameOf(codec) << " " << level << " " << text.size();
            }
        }
        EXPECT_LT(Compress({codec, DefaultLevel(codec)}, page).size(), page.size() / 5);
        EXPECT_EQ(CodecNamed(NameOf(codec)), codec);
        EXPECT_EQ(CodecNamed(LongNameOf(codec)), codec);
    }
    EXPECT_FALSE(CodecNamed("lzma").has_value());
}

TEST(SiblingMark, ChangesWithTheTextTheEncodingAndTheLevel) {
    const std::string mark = SiblingMarkFor({Codec::Brotli, 11}, "abc");
    EXPECT_EQ(mark, SiblingMarkFor({Codec::Brotli, 11}, "abc"));
    for (const std::string& other :
         {SiblingMarkFor({Codec::Brotli, 11}, "abd"), SiblingMarkFor({Codec::Brotli, 11}, "abc "),
          SiblingMarkFor({Codec::Brotli, 9}, "abc"), SiblingMarkFor({Codec::Gzip, 11}, "abc")}) {
        EXPECT_NE(mark, other);
    }
}

}  // namespace
}  // namespace tersanova::wire
