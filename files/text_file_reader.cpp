#include "files/text_file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "files/open_for_reading.h"
#include "files/text_holder.h"
#include "system/exceptions.h"

namespace tersanova {

TextFileReader::TextFileReader(const std::string& path) : path_(path) {
    struct stat info {};
    file_ = OpenForReading(path, info);
    if (info.st_size > 0 && !TextHolder::Fits(static_cast<std::size_t>(info.st_size))) {
        throw ETextTooLarge();
    }
    opened_size_ = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    ::posix_fadvise(file_.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
}

std::size_t TextFileReader::Read(char* buffer, std::size_t n, std::uint64_t offset) const {
    const ssize_t got = ReadAt(file_.Get(), buffer, n, static_cast<off_t>(offset));
    if (got < 0) {
        throw EFOpenError(path_, errno);
    }
    return static_cast<std::size_t>(got);
}

}  // namespace tersanova
