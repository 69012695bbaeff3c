#include "ui/jpeg_image.h"

// jpeglib.h needs size_t and FILE declared before it.
// clang-format off
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <string>
#include <jpeglib.h>
// clang-format on

#include "system/exceptions.h"

namespace tersanova {
namespace {

// libjpeg reports a fatal error through error_exit, which must not return. It jumps back to the
// decoding function, which then destroys the decompression object. C++ exceptions never pass
// through libjpeg's C frames.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf resume;
    char message[JMSG_LENGTH_MAX];
};

extern "C" void ExitOnError(j_common_ptr info) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->resume, 1);
}

// libjpeg goes on after a warning ("Premature end of JPEG file", "Corrupt JPEG data: ..."),
// filling what is missing with grey. A damaged picture is refused instead of shown half, so a
// warning ends the decoding like an error; trace messages (level 0 and up) are ignored.
extern "C" void StopOnWarning(j_common_ptr info, int level) {
    if (level < 0) {
        (*info->err->error_exit)(info);
    }
}

// Everything libjpeg works on lives in the caller's frame, not in the frame that calls setjmp:
// after a longjmp only memory that was not a local of that frame is read again.
struct Session {
    jpeg_decompress_struct info;
    ErrorManager errors;
};

// The whole conversation with libjpeg. No object with a destructor lives in this frame, so a
// longjmp back to its setjmp skips nothing that needed cleaning up; `image` is the caller's and
// only assigned here. Returns false, with the message in the session, when libjpeg gave up.
bool Decode(Session* session, const unsigned char* bytes, unsigned long size, QImage* image) {
    jpeg_decompress_struct* info = &session->info;
    info->err = jpeg_std_error(&session->errors.base);
    session->errors.base.error_exit = ExitOnError;
    session->errors.base.emit_message = StopOnWarning;
    if (setjmp(session->errors.resume) != 0) {
        jpeg_destroy_decompress(info);
        return false;
    }
    jpeg_create_decompress(info);
    jpeg_mem_src(info, bytes, size);
    jpeg_read_header(info, TRUE);
    info->out_color_space = JCS_RGB;  // three bytes a pixel, whatever the stored colour space
    jpeg_start_decompress(info);
    // A JPEG frame is at most 65535 pixels each way, so the sizes fit an int.
    *image = QImage(static_cast<int>(info->output_width), static_cast<int>(info->output_height),
                    QImage::Format_RGB888);
    if (image->isNull()) {
        std::snprintf(session->errors.message, sizeof session->errors.message,
                      "no memory for %u x %u pixels", info->output_width, info->output_height);
        jpeg_destroy_decompress(info);
        return false;
    }
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = image->scanLine(static_cast<int>(info->output_scanline));
        jpeg_read_scanlines(info, &row, 1);
    }
    jpeg_finish_decompress(info);
    jpeg_destroy_decompress(info);
    return true;
}

}  // namespace

QImage DecodeJpeg(const QByteArray& data) {
    static_assert(sizeof(unsigned long) >= sizeof(qsizetype), "libjpeg takes the size as long");
    QImage image;
    Session session{};
    if (!Decode(&session, reinterpret_cast<const unsigned char*>(data.constData()),
                static_cast<unsigned long>(data.size()), &image)) {
        throw Exception(std::string("Cannot decode the JPEG picture: ") + session.errors.message);
    }
    return image;
}

}  // namespace tersanova
