// Decoding of the logo picture: JPEG data in memory to a QImage, through libjpeg.
#pragma once

#include <QByteArray>
#include <QImage>

namespace tersanova {

// Decodes a whole JPEG picture into an RGB image (QImage::Format_RGB888). Damaged data (not a
// JPEG, cut short, corrupt) is refused with a tersanova::Exception naming libjpeg's reason; no
// partly decoded picture is ever returned.
QImage DecodeJpeg(const QByteArray& data);

}  // namespace tersanova
