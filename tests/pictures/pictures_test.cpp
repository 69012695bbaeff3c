// The pictures compiled into the program: present under ":/pictures/", in exactly the formats the
// windows expect, and readable by Qt.
#include "resources/pictures/pictures.h"

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <cstdint>
#include <ostream>
#include <string>

#include "gtest/gtest.h"
#include "tests/pictures/gui_application.h"

namespace tersanova {
namespace {

QByteArray Resource(const char* path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no resource " << path;
        return {};
    }
    return file.readAll();
}

uint32_t Le(const QByteArray& data, qsizetype at, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = value << 8 | static_cast<uint8_t>(data.at(at + i));
    }
    return value;
}

uint32_t Be16(const QByteArray& data, qsizetype at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(data.at(at)) << 8 |
                                 static_cast<uint8_t>(data.at(at + 1)));
}

struct Bitmap {
    const char* name;
    const char* path;
    int width;
    int height;
    bool white_lower_left;  // a glyph: its lower-left colour is drawn transparent
};

void PrintTo(const Bitmap& bitmap, std::ostream* out) { *out << bitmap.path; }

class BitmapResource : public testing::TestWithParam<Bitmap> {};

// An uncompressed 24-bit BMP: file header, 40-byte info header, rows bottom-up padded to 4 bytes.
TEST_P(BitmapResource, IsUncompressed24BitOfItsSize) {
    const Bitmap& expected = GetParam();
    const QByteArray data = Resource(expected.path);
    const qsizetype stride = (expected.width * 3 + 3) / 4 * 4;
    ASSERT_EQ(data.size(), 54 + stride * expected.height);
    EXPECT_EQ(data.left(2), "BM");
    EXPECT_EQ(Le(data, 2, 4), data.size());
    EXPECT_EQ(Le(data, 10, 4), 54u);  // pixels right after the headers
    EXPECT_EQ(Le(data, 14, 4), 40u);
    EXPECT_EQ(Le(data, 18, 4), static_cast<uint32_t>(expected.width));
    EXPECT_EQ(Le(data, 22, 4), static_cast<uint32_t>(expected.height));  // positive: bottom-up
    EXPECT_EQ(Le(data, 26, 2), 1u);
    EXPECT_EQ(Le(data, 28, 2), 24u);
    EXPECT_EQ(Le(data, 30, 4), 0u);  // BI_RGB
    if (expected.white_lower_left) {
        EXPECT_EQ(data.mid(54, 3),
                  QByteArray("\xFF\xFF\xFF", 3));  // first stored row is the bottom
    }

    QImage image;
    ASSERT_TRUE(image.loadFromData(data, "BMP"));
    EXPECT_EQ(image.size(), QSize(expected.width, expected.height));
    if (expected.white_lower_left) {
        EXPECT_EQ(image.pixel(0, expected.height - 1), qRgb(255, 255, 255));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, BitmapResource,
    testing::Values(Bitmap{"Band", pictures::kBand, 65, 65, false},
                    Bitmap{"OpenGlyph", pictures::kOpenGlyph, 27, 32, true},
                    Bitmap{"OptionsGlyph", pictures::kOptionsGlyph, 28, 33, true}),
    [](const testing::TestParamInfo<Bitmap>& param) { return std::string(param.param.name); });

// One icon directory entry, then the 4264-byte image: 40-byte header (height 64: image and mask),
// 32 x 32 BGRA pixels all opaque, and a 128-byte AND mask all zero.
TEST(MainIcon, HasTheOneOpaqueImageLayout) {
    const QByteArray data = Resource(pictures::kMainIcon);
    ASSERT_EQ(data.size(), 6 + 16 + 4264);
    EXPECT_EQ(Le(data, 0, 2), 0u);
    EXPECT_EQ(Le(data, 2, 2), 1u);  // an icon, not a cursor
    EXPECT_EQ(Le(data, 4, 2), 1u);  // one image
    EXPECT_EQ(Le(data, 6, 1), 32u);
    EXPECT_EQ(Le(data, 7, 1), 32u);
    EXPECT_EQ(Le(data, 8, 1), 0u);  // no palette
    EXPECT_EQ(Le(data, 10, 2), 1u);
    EXPECT_EQ(Le(data, 12, 2), 32u);
    EXPECT_EQ(Le(data, 14, 4), 4264u);
    EXPECT_EQ(Le(data, 18, 4), 22u);

    const QByteArray image = data.mid(22);
    EXPECT_EQ(Le(image, 0, 4), 40u);
    EXPECT_EQ(Le(image, 4, 4), 32u);
    EXPECT_EQ(Le(image, 8, 4), 64u);
    EXPECT_EQ(Le(image, 12, 2), 1u);
    EXPECT_EQ(Le(image, 14, 2), 32u);
    EXPECT_EQ(Le(image, 16, 4), 0u);  // BI_RGB
    int translucent = 0;
    for (int pixel = 0; pixel < 32 * 32; ++pixel) {
        translucent += static_cast<uint8_t>(image.at(40 + pixel * 4 + 3)) != 255;
    }
    EXPECT_EQ(translucent, 0);
    EXPECT_EQ(image.mid(40 + 4096), QByteArray(128, '\0'));
}

TEST(MainIcon, LoadsInQtAsOne32PixelIcon) {
    test::EnsureGuiApplication();
    QImageReader reader(pictures::kMainIcon);
    EXPECT_EQ(reader.imageCount(), 1);
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(image.size(), QSize(32, 32));
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            ASSERT_EQ(qAlpha(argb.pixel(x, y)), 255) << x << ", " << y;
        }
    }

    const QIcon icon(pictures::kMainIcon);
    EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(32, 32)});
    EXPECT_EQ(icon.pixmap(QSize(32, 32)).size(), QSize(32, 32));
}

// SOI, a JFIF 1.01 APP0 segment stating 72 dots per inch, and a baseline frame (SOF0) of 146 x 60
// with three 8-bit components.
TEST(Logo, IsBaselineJfif101At72Dpi) {
    const QByteArray data = Resource(pictures::kLogo);
    ASSERT_GT(data.size(), 20);
    EXPECT_EQ(data.left(4), QByteArray("\xFF\xD8\xFF\xE0", 4));
    EXPECT_EQ(data.mid(6, 5), QByteArray("JFIF\0", 5));
    EXPECT_EQ(Be16(data, 11), 0x0101u);
    EXPECT_EQ(data.at(13), 1);  // dots per inch
    EXPECT_EQ(Be16(data, 14), 72u);
    EXPECT_EQ(Be16(data, 16), 72u);

    std::string frames;
    qsizetype at = 2;
    while (at + 4 <= data.size() && static_cast<uint8_t>(data.at(at)) == 0xFF) {
        const uint8_t marker = static_cast<uint8_t>(data.at(at + 1));
        if (marker == 0xDA) {
            break;  // start of scan: the headers are over
        }
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            frames += "SOF" + std::to_string(marker - 0xC0) + " ";
            EXPECT_EQ(data.at(at + 4), 8);       // bits per sample
            EXPECT_EQ(Be16(data, at + 5), 60u);  // height
            EXPECT_EQ(Be16(data, at + 7), 146u);
            EXPECT_EQ(data.at(at + 9), 3);  // components
        }
        at += 2 + Be16(data, at + 2);
    }
    EXPECT_EQ(frames, "SOF0 ");
}

}  // namespace
}  // namespace tersanova
