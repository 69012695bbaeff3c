#include "files/mapped_text_file.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>

#include "files/open_for_reading.h"
#include "files/text_holder.h"
#include "system/exceptions.h"

namespace tersanova {

MappedTextFile::MappedTextFile(const std::string& path) : file_(OpenForReading(path)) {
    struct stat info {};
    if (::fstat(file_.Get(), &info) != 0) {
        throw EFOpenError(path);
    }
    const auto size = static_cast<std::size_t>(std::max<off_t>(info.st_size, 0));
    if (!TextHolder::Fits(size)) {
        throw EInvalidOperation::MemoCapacity();
    }
    if (size == 0) {
        mapped_ = true;  // nothing to map
        return;
    }
    void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file_.Get(), 0);
    if (data == MAP_FAILED) {
        return;
    }
    ::madvise(data, size, MADV_SEQUENTIAL);
    data_ = static_cast<const char*>(data);
    size_ = size;
    mapped_ = true;
}

MappedTextFile::~MappedTextFile() {
    if (data_ != nullptr) {
        ::munmap(const_cast<char*>(data_), size_);
    }
}

}  // namespace tersanova
