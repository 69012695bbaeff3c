#include "ui/jpeg_image.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>

#include "gtest/gtest.h"
#include "resources/pictures/pictures.h"
#include "system/exceptions.h"
#include "tests/pictures/gui_application.h"

namespace tersanova {
namespace {

QByteArray Logo() {
    QFile file(pictures::kLogo);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

TEST(DecodeJpeg, DecodesTheLogoToItsSize) {
    const QImage image = DecodeJpeg(Logo());
    EXPECT_EQ(image.width(), 146);
    EXPECT_EQ(image.height(), 60);
    EXPECT_EQ(image.format(), QImage::Format_RGB888);
}

// Qt's own JPEG reader also sits on libjpeg: the two pictures agree pixel for pixel, up to the
// rounding of a different inverse transform. A swapped channel or a misplaced row would not.
TEST(DecodeJpeg, AgreesWithQtsJpegReader) {
    test::EnsureGuiApplication();
    QByteArray data = Logo();
    QBuffer buffer(&data);
    QImageReader reader(&buffer, "jpeg");
    QImage reference = reader.read();
    if (reference.isNull()) {
        GTEST_SKIP() << "Qt has no JPEG reader here: " << reader.errorString().toStdString();
    }
    reference = reference.convertToFormat(QImage::Format_RGB888);
    const QImage image = DecodeJpeg(data);
    ASSERT_EQ(image.size(), reference.size());
    int worst = 0;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* ours = image.constScanLine(y);
        const uchar* theirs = reference.constScanLine(y);
        for (int i = 0; i < image.width() * 3; ++i) {
            worst = std::max(worst, std::abs(ours[i] - theirs[i]));
        }
    }
    EXPECT_LE(worst, 2);
}

struct Damage {
    const char* name;
    QByteArray (*make)(const QByteArray& logo);
    const char* reason;  // part of libjpeg's message
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

class DamagedJpeg : public testing::TestWithParam<Damage> {};

// A damaged picture is refused as a whole with libjpeg's reason; never a crash, a hang, or a
// picture with its missing part filled in.
TEST_P(DamagedJpeg, IsRefusedWithTheReason) {
    const QByteArray data = GetParam().make(Logo());
    try {
        DecodeJpeg(data);
        FAIL() << "decoded " << data.size() << " damaged bytes";
    } catch (const Exception& error) {
        const std::string message = error.Message();
        EXPECT_EQ(message.rfind("Cannot decode the JPEG picture: ", 0), 0u) << message;
        EXPECT_NE(message.find(GetParam().reason), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedJpeg,
    testing::Values(
        Damage{"Empty", [](const QByteArray&) { return QByteArray(); }, "Empty input file"},
        Damage{"Garbage", [](const QByteArray&) { return QByteArray("GIF89a, not a JPEG at all"); },
               "Not a JPEG file"},
        Damage{"StartMarkerOnly", [](const QByteArray& logo) { return logo.left(2); },
               "Premature end of JPEG file"},
        Damage{"CutInTheHeader", [](const QByteArray& logo) { return logo.left(100); },
               "Premature end of JPEG file"},
        Damage{"CutInHalf", [](const QByteArray& logo) { return logo.left(logo.size() / 2); },
               "Premature end of JPEG file"},
        Damage{"EndMarkerMissing",
               [](const QByteArray& logo) { return logo.left(logo.size() - 2); },
               "Premature end of JPEG file"},
        Damage{"EndMarkerInTheScan",
               [](const QByteArray& logo) {
                   return logo.left(logo.size() / 2) + QByteArray("\xFF\xD9", 2);
               },
               "Corrupt JPEG data"},
        Damage{"NoImage", [](const QByteArray&) { return QByteArray("\xFF\xD8\xFF\xD9", 4); },
               "contains no image"}),
    [](const testing::TestParamInfo<Damage>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tersanova
